/*
 * Works out what a click hits by deriving the table's layout again from the same area the frame
 * was drawn in. It then tests the tab bar, the header line and the data rows in that order.
 * Anything that hits none of them is an OtherClick.
 */
#include "view/table_clicks.hpp"

#include <optional>
#include <vector>

#include "model/column_sort.hpp"
#include "model/get_rows.hpp"
#include "view/table_bars.hpp"
#include "view/table_layout.hpp"
#include "view/table_view.hpp"

namespace tv::view {

model::MouseAction table_click(const model::App& app, const tui::Rect& area, std::uint16_t column, std::uint16_t row) {
    const std::optional<TableLayout> layout = table_layout(area);
    if (!layout) return model::OtherClick{};
    if (layout->tab_bar.contains(column, row)) {
        const std::optional<std::size_t> tab =
            tab_caption_at(app, layout->tab_bar.width, static_cast<std::size_t>(column - layout->tab_bar.x));
        if (tab) return model::TabClick{*tab};
        return model::OtherClick{};
    }
    // Data rows start on the line below the header.
    const tui::Rect& table = layout->table;
    if (!table.contains(column, row)) return model::OtherClick{};
    // The table's first line is the header; a hit on a column past the sortable ones is not a
    // sort.
    if (row == table.y) {
        const std::optional<std::size_t> hit = column_at(drawn_column_widths(app, table.width), column - table.x);
        if (hit && *hit < model::sort_column_count) return model::HeaderClick{static_cast<model::SortColumn>(*hit)};
        return model::OtherClick{};
    }
    const ShownRows shown = shown_rows(static_cast<std::size_t>(model::count_rows(app)), app.view.scroll, *layout);
    // The header holds table.y, so the first data line is 0 and maps to row shown.first.
    const std::size_t line = row - table.y - 1u;
    if (line >= shown.count) return model::OtherClick{};
    const std::vector<const model::SymbolRow*> hit = model::get_row_refs_window(app, shown.first + line, 1);
    if (hit.empty()) return model::OtherClick{};
    return model::RowClick{hit.front()->sym};
}

}  // namespace tv::view
