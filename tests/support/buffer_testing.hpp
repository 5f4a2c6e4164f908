#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tui/output/buffer.hpp"
#include "tui/output/style.hpp"

namespace tv::test_support {

// Screens as tests write them: the text of each line, borders and padding
// included, and beneath the lines that matter a style mask that puts a letter
// under every styled column.

// What each letter of a style mask stands for. A space is the default style.
using StyleKey = std::map<char, tui::Style>;

// The shown lines equal the expected ones. A failure prints both screens line
// by line, marking the lines that differ.
testing::AssertionResult shows_lines(const std::vector<std::string>& shown, const std::vector<std::string>& expected);
testing::AssertionResult shows_lines(const tui::Buffer& buffer, const std::vector<std::string>& expected);

// Every cell of line `y` has the style its mask letters give it: one letter per
// column from the buffer's left edge, each layer patched over the one before
// (say a striped background, then the colours of the text); a blank cell takes
// the result. Columns a mask does not reach, and spaces, add nothing. A failure
// prints the line, the masks, the style of each cell read back as a letter of
// `key` ('?' for none), and the columns that differ with both styles.
testing::AssertionResult styled_as(const tui::Buffer& buffer, std::uint16_t y, const StyleKey& key,
                                   std::initializer_list<std::string_view> layers);

// The whole buffers are the same, text and styles. A failure prints the lines
// that differ and the cells whose styles differ.
testing::AssertionResult same_screen(const tui::Buffer& shown, const tui::Buffer& expected);

// A run of neighbouring cells on one row that share colours and attributes,
// so tests can state a rendered line as "text in this style, then ...".
struct StyledRun {
    std::string text;
    tui::Color fg;
    tui::Color bg;
    std::uint16_t attrs = tui::NoAttr;

    bool operator==(const StyledRun&) const = default;
};

std::vector<StyledRun> style_runs(const tui::Buffer& buffer, std::uint16_t y);

std::ostream& operator<<(std::ostream& out, const StyledRun& run);

}  // namespace tv::test_support

// Printed beside its type, where test failure messages find it.
namespace tv::tui {

std::ostream& operator<<(std::ostream& out, const Color& color);

}  // namespace tv::tui
