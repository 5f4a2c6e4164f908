#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/app.hpp"
#include "support/buffer_testing.hpp"
#include "tui/output/buffer.hpp"

namespace tv::view {

// What the table tests share: rows with every kind of cell, an app listing
// them, the table drawn below rows it must leave alone, and its styles.

inline constexpr tui::Color stripe = tui::Color::rgb(20, 20, 28);
// 87 cells inside a box this wide: the 85 of the columns and two to spare.
inline constexpr std::uint16_t wide = 89;
inline constexpr std::uint64_t all_tab = 7;  // lists every row, by symbol

// The table's styles, by the letter that stands for each in a style mask:
// T the current tab, H the header, S a symbol, = a striped row, and the
// colours c cyan, d dark gray, g green, r red, w white, y yellow.
extern const test_support::StyleKey table_styles;

model::SymbolRow symbol(std::string sym, double last);

// Three rows with every kind of cell: values of both signs, thresholds, ties,
// absent optionals, a zero high of the day and a zero new-high count.
std::vector<model::SymbolRow> three_rows();

model::App app_with(std::vector<model::SymbolRow> rows, std::uint64_t tab = all_tab);

// The table drawn into a frame whose top rows belong to someone else; rows are
// counted from the table's own top.
struct Drawn {
    tui::Buffer frame;
    std::uint16_t top = 0;

    std::vector<std::string> lines() const;
    // Lines `first` up to, not including, `end`.
    std::vector<std::string> lines(std::size_t first, std::size_t end) const;
    testing::AssertionResult row_styled(std::uint16_t row, std::initializer_list<std::string_view> layers) const;
};

Drawn draw(const model::App& app, std::uint16_t width, std::uint16_t height);

}  // namespace tv::view
