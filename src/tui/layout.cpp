/*
 * Divides a rectangle into full-width rows stacked top to bottom, one per constraint. Each row
 * first takes its wish, in order, until the height runs out. Any height still left is then shared
 * among the Min rows.
 */
#include "tui/layout.hpp"

#include <algorithm>

namespace tv::tui {

std::vector<Rect> split_vertical(const Rect& area, std::span<const Constraint> constraints) {
    std::vector<std::uint16_t> heights(constraints.size(), 0);
    std::uint32_t left = area.height;
    std::size_t flexible = 0;
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        // Clamping to what is left gives later parts zero once the height is spent: height 10 with
        // wishes 4, 8 and 3 gives 4, 6 and 0.
        auto wish = std::min<std::uint32_t>(constraints[i].value, left);
        heights[i] = static_cast<std::uint16_t>(wish);
        left -= wish;
        if (constraints[i].kind == Constraint::Kind::Min) ++flexible;
    }
    if (flexible > 0 && left > 0) {
        std::uint32_t share = left / flexible;
        std::uint32_t remainder = left % flexible;
        for (std::size_t i = 0; i < constraints.size(); ++i) {
            if (constraints[i].kind != Constraint::Kind::Min) continue;
            // Only the first Min part gets the remainder, which is then zeroed: 7 rows left over
            // two Min parts gives 4 and 3.
            heights[i] = static_cast<std::uint16_t>(heights[i] + share + remainder);
            remainder = 0;
        }
    }
    std::vector<Rect> parts;
    parts.reserve(constraints.size());
    std::uint16_t y = area.y;
    for (std::uint16_t height : heights) {
        parts.push_back(Rect{area.x, y, area.width, height});
        y = static_cast<std::uint16_t>(y + height);
    }
    return parts;
}

}  // namespace tv::tui
