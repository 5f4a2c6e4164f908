/*
 * Draws the box in three passes over the clipped area: edge lines along its outer rows and
 * columns, then the four corners over their ends, then the title over the top border.
 */
#include "tui/widgets/block.hpp"

namespace tv::tui {

void render_block(Buffer& buffer, const Rect& requested, std::string_view title, const Style& border_style,
                  const Style& title_style) {
    // A box partly outside the buffer is drawn only on its visible part, so its edges that fall
    // outside are missing.
    Rect area = buffer.area().intersection(requested);
    if (area.empty()) return;
    std::uint16_t left = area.x;
    auto right = static_cast<std::uint16_t>(area.right() - 1);
    std::uint16_t top = area.y;
    auto bottom = static_cast<std::uint16_t>(area.bottom() - 1);
    // Every frame draws its boxes: the border characters are made once.
    static const CellText horizontal{"─"};
    static const CellText vertical{"│"};
    for (std::uint16_t x = left; x <= right; ++x) {
        buffer.set_narrow_symbol(x, top, horizontal, border_style);
        buffer.set_narrow_symbol(x, bottom, horizontal, border_style);
    }
    for (std::uint16_t y = top; y <= bottom; ++y) {
        buffer.set_narrow_symbol(left, y, vertical, border_style);
        buffer.set_narrow_symbol(right, y, vertical, border_style);
    }
    buffer.set_stringn(left, top, "┌", 1, border_style);
    buffer.set_stringn(right, top, "┐", 1, border_style);
    buffer.set_stringn(left, bottom, "└", 1, border_style);
    buffer.set_stringn(right, bottom, "┘", 1, border_style);
    if (!title.empty() && area.width > 2) {
        // An area 10 wide leaves 8 title columns, from left + 1 up to the top-right corner.
        buffer.set_stringn(static_cast<std::uint16_t>(left + 1), top, title, area.width - 2u, title_style);
    }
}

}  // namespace tv::tui
