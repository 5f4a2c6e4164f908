#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tui/rect.hpp"

namespace tv::tui {

// A height wish for one part of a vertical split.
struct Constraint {
    enum class Kind : std::uint8_t { Length, Min };
    Kind kind = Kind::Length;
    std::uint16_t value = 0;

    static constexpr Constraint length(std::uint16_t rows) { return Constraint{Kind::Length, rows}; }
    static constexpr Constraint min(std::uint16_t rows) { return Constraint{Kind::Min, rows}; }
};

// Splits `area` top to bottom, full width, no margin or spacing. Every part
// first gets its wish (exact length, or the minimum), in order from the top,
// until the height runs out; the `Min` parts then share what is left over, the
// first of them taking any remainder.
std::vector<Rect> split_vertical(const Rect& area, std::span<const Constraint> constraints);

}  // namespace tv::tui
