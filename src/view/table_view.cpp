#include "view/table_view.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "model/get_rows.hpp"
#include "tui/layout.hpp"
#include "tui/widgets/block.hpp"
#include "tui/widgets/paragraph.hpp"
#include "tui/widgets/table.hpp"
#include "view/table_bars.hpp"
#include "view/table_columns.hpp"

namespace tv::view {

namespace {

// The part of the list on screen. The scroll offset is not clamped when the
// list shrinks, so an offset past the end shows the last row.
struct RowWindow {
    std::size_t start = 0;
    std::size_t end = 0;
};

RowWindow row_window(std::size_t count, std::uint64_t scroll, std::size_t height) {
    if (count == 0) return RowWindow{};
    std::size_t start = static_cast<std::size_t>(std::min<std::uint64_t>(scroll, count - 1));
    return RowWindow{start, start + std::min(height, count - start)};
}

// In a region narrower than the full table only the columns that fit whole are
// drawn: a right-aligned number cut at its right edge would show a different
// number. The symbol column is always drawn, cut if it must be.
std::span<const std::uint16_t> columns_that_fit(std::uint16_t width) {
    const std::span<const std::uint16_t> widths = table_column_widths();
    std::size_t count = 1;
    std::uint32_t right = widths[0];
    while (count < widths.size()) {
        right += 1u + widths[count];
        if (right > width) break;
        ++count;
    }
    return widths.first(count);
}

}  // namespace

void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer) {
    tui::render_block(buffer, area);
    tui::Rect inside = tui::block_inner(area);
    if (inside.height < 4) return;

    constexpr std::array<tui::Constraint, 4> parts{tui::Constraint::length(1), tui::Constraint::length(1),
                                                   tui::Constraint::min(1), tui::Constraint::length(1)};
    std::vector<tui::Rect> regions = tui::split_vertical(inside, parts);
    const tui::Rect& tab_bar = regions[0];
    const tui::Rect& table = regions[2];
    const tui::Rect& footer = regions[3];

    tui::render_line(buffer, tab_bar, table_tab_bar(app, tab_bar.width));

    const std::uint64_t listed = model::count_rows(app);
    RowWindow window = row_window(static_cast<std::size_t>(listed), app.scroll, table.height);
    // The header takes the region's first line, so one row of the window never
    // shows; only the rows drawn are ranked in full and formatted.
    std::size_t drawn = std::min<std::size_t>(window.end - window.start, table.height - 1u);
    std::vector<const model::SymbolRow*> rows = model::get_row_refs_window(app, window.start, drawn);
    std::vector<tui::TableRow> lines;
    lines.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        lines.push_back(table_symbol_row(*rows[i], i % 2 == 1));
    }
    tui::render_table_widget(buffer, table, table_header_row(), columns_that_fit(table.width), lines);

    std::size_t position = listed == 0 ? 0 : window.start + 1;
    tui::render_line(buffer, footer, table_footer(position, static_cast<std::size_t>(listed)));
}

}  // namespace tv::view
