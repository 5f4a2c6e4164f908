#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tui/output/buffer.hpp"
#include "tui/output/style.hpp"
#include "tui/rect.hpp"

namespace tv::tui {

struct TableCell {
    std::string text;
    Style style;
};

// One table line: `style` covers the whole line across the table's width,
// each cell's style is then applied over its own column.
struct TableRow {
    std::vector<TableCell> cells;
    Style style;
};

// A table: the header on the first row of `area`, then as many rows as fit
// below it. Columns have fixed widths, laid out from the left edge with
// `spacing` blank columns between neighbours; a cell's text is cut at its
// column's right edge, and columns past the area's right edge are cut there.
void render_table_widget(Buffer& buffer, const Rect& area, const TableRow& header,
                         std::span<const std::uint16_t> widths, std::span<const TableRow> rows,
                         std::uint16_t spacing = 1);

}  // namespace tv::tui
