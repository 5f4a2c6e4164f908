/*
 * Draws styled lines row by row, clipping each to the area.
 */
#include "tui/widgets/paragraph.hpp"

namespace tv::tui {

void render_line(Buffer& buffer, const Rect& requested, const Line& line) {
    Rect area = buffer.area().intersection(requested);
    if (area.empty()) return;
    std::uint16_t x = area.x;
    for (const Span& span : line) {
        if (x >= area.right()) break;
        // set_stringn returns the column after what it wrote, so each span starts where the
        // previous one ended.
        x = buffer.set_stringn(x, area.y, span.text, static_cast<std::size_t>(area.right() - x), span.style);
    }
}

void render_paragraph(Buffer& buffer, const Rect& area, std::span<const Line> lines) {
    std::uint16_t row = 0;
    for (const Line& line : lines) {
        if (row >= area.height) break;
        // render_line clips each one-row area to the buffer again.
        render_line(buffer, Rect{area.x, static_cast<std::uint16_t>(area.y + row), area.width, 1}, line);
        ++row;
    }
}

}  // namespace tv::tui
