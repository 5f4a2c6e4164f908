/*
 * Draws a header and then rows as one-line strips, each laid out column by column from fixed
 * widths.
 */
#include "tui/widgets/table.hpp"

#include <algorithm>

namespace tv::tui {

namespace {

void render_row(Buffer& buffer, const Rect& line, const TableRow& row, std::span<const std::uint16_t> widths,
                std::uint16_t spacing) {
    // The row style goes on first across the full line, so the gaps between columns and columns
    // with no cell keep it.
    buffer.set_style(line, row.style);
    // Counted in 32 bits so that adding widths and spacing cannot wrap past 65535.
    std::uint32_t x = line.x;
    for (std::size_t i = 0; i < widths.size() && x < line.right(); ++i) {
        // With a line from x 0, width 20, widths {8, 8, 8} and spacing 1, columns start at 0, 9
        // and 18, and the third is cut to 2.
        auto width = static_cast<std::uint16_t>(std::min<std::uint32_t>(widths[i], line.right() - x));
        Rect cell_area{static_cast<std::uint16_t>(x), line.y, width, 1};
        if (i < row.cells.size()) {
            const TableCell& cell = row.cells[i];
            buffer.set_style(cell_area, cell.style);
            buffer.set_stringn(cell_area.x, line.y, cell.text, width, Style{});
        }
        x += std::uint32_t{widths[i]} + spacing;
    }
}

}  // namespace

void render_table_widget(Buffer& buffer, const Rect& requested, const TableRow& header,
                         std::span<const std::uint16_t> widths, std::span<const TableRow> rows, std::uint16_t spacing) {
    Rect area = buffer.area().intersection(requested);
    if (area.empty()) return;
    render_row(buffer, Rect{area.x, area.y, area.width, 1}, header, widths, spacing);
    auto y = static_cast<std::uint16_t>(area.y + 1);
    for (const TableRow& row : rows) {
        if (y >= area.bottom()) break;
        render_row(buffer, Rect{area.x, y, area.width, 1}, row, widths, spacing);
        ++y;
    }
}

}  // namespace tv::tui
