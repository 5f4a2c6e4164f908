#include "view/table_view.hpp"

#include <optional>
#include <span>
#include <vector>

#include "model/get_rows.hpp"
#include "tui/widgets/block.hpp"
#include "tui/widgets/paragraph.hpp"
#include "tui/widgets/table.hpp"
#include "view/table_bars.hpp"
#include "view/table_columns.hpp"
#include "view/table_layout.hpp"

namespace tv::view {

namespace {

// In a region narrower than the full table only the columns that fit whole are
// drawn: a right-aligned number cut at its right edge would show a different
// number. The symbol column is always drawn, cut if it must be.
std::span<const std::uint16_t> columns_that_fit(std::uint16_t width) {
    std::size_t count = 1;
    std::uint32_t right = table_column_widths[0];
    while (count < table_column_widths.size()) {
        right += 1u + table_column_widths[count];
        if (right > width) break;
        ++count;
    }
    return std::span(table_column_widths).first(count);
}

}  // namespace

void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer) {
    tui::render_block(buffer, area);
    const std::optional<TableLayout> layout = table_layout(area);
    if (!layout) return;

    tui::render_line(buffer, layout->tab_bar, table_tab_bar(app, layout->tab_bar.width));

    const auto listed = static_cast<std::size_t>(model::count_rows(app));
    const ShownRows shown = shown_rows(listed, app.view.scroll, *layout);
    // Only the rows drawn are ranked in full and formatted.
    std::vector<const model::SymbolRow*> rows = model::get_row_refs_window(app, shown.first, shown.count);
    std::vector<tui::TableRow> lines;
    lines.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        lines.push_back(table_symbol_row(*rows[i], i % 2 == 1));
    }
    tui::render_table_widget(buffer, layout->table, table_header_row(), columns_that_fit(layout->table.width), lines);

    const std::size_t position = listed == 0 ? 0 : shown.first + 1;
    const model::SymbolRow* details = app.view.details ? app.rows.find(*app.view.details) : nullptr;
    tui::render_line(buffer, layout->footer,
                     details != nullptr ? table_details(*details, position, listed) : table_footer(position, listed));
}

}  // namespace tv::view
