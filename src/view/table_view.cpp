#include "view/table_view.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "model/get_rows.hpp"
#include "tui/widgets/block.hpp"
#include "tui/widgets/paragraph.hpp"
#include "tui/widgets/table.hpp"
#include "tui/width.hpp"
#include "view/table_bars.hpp"
#include "view/table_columns.hpp"
#include "view/table_layout.hpp"
#include "view/table_sort_marks.hpp"

namespace tv::view {

namespace {

// The columns a table draws, and the blank columns between neighbours.
struct DrawnColumns {
    std::span<const std::uint16_t> widths;
    std::uint16_t spacing = 1;
};

// In a region narrower than the full table the blank columns between
// neighbours go first: each cell's own leading space still parts it from the
// one before. Then only the columns that fit whole are drawn: a right-aligned
// number cut at its right edge would show a different number. The symbol
// column is always drawn, cut if it must be.
DrawnColumns columns_that_fit(std::span<const std::uint16_t> widths, std::uint16_t width) {
    std::uint32_t total = 0;
    for (std::uint16_t column : widths) total += column;
    if (total + widths.size() - 1 <= width) return DrawnColumns{widths, 1};
    std::size_t count = 1;
    std::uint32_t right = widths[0];
    while (count < widths.size()) {
        right += widths[count];
        if (right > width) break;
        ++count;
    }
    return DrawnColumns{widths.first(count), 0};
}

// The symbol column follows the longest symbol of the whole list, not of the
// page, so that no column moves while scrolling. Only a table wider than the
// narrow columns has room to give.
std::size_t symbol_cells(const model::App& app, std::uint16_t table_width) {
    if (symbol_cells_for(table_width, symbol_cells_widest) == symbol_cells_narrow) return symbol_cells_narrow;
    std::size_t longest = 0;
    for (std::string_view sym : model::long_listed_symbols(app)) {
        longest = std::max(longest, tui::text_width(sym));
        if (longest >= symbol_cells_widest) break;
    }
    return symbol_cells_for(table_width, longest);
}

}  // namespace

std::uint64_t table_rank_limit(const model::App& app, const tui::Rect& area) {
    const std::optional<TableLayout> layout = table_layout(area);
    if (!layout) return 0;
    // The header takes the table's first line.
    const std::uint64_t lines = layout->table.height - 1u;
    const std::uint64_t scroll = app.view.scroll;
    return std::min(app.max_rows, scroll > std::numeric_limits<std::uint64_t>::max() - lines
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : scroll + lines);
}

ShownRows table_window(const model::App& app, const tui::Rect& area, std::uint64_t listed) {
    const std::optional<TableLayout> layout = table_layout(area);
    if (!layout) return ShownRows{};
    return shown_rows(static_cast<std::size_t>(listed), app.view.scroll, *layout);
}

TablePage table_page(const model::App& app, const tui::Rect& area) {
    model::RankScan ranked(app, table_rank_limit(app, area));
    ranked.scan_all();
    return table_page(app, area, ranked);
}

TablePage table_page(const model::App& app, const tui::Rect& area, model::RankScan& ranked) {
    // A box too low for rows lists none, and the list is not counted.
    if (!table_layout(area)) return TablePage{};
    TablePage page;
    page.listed = ranked.listed();
    const ShownRows shown = table_window(app, area, page.listed);
    page.first = shown.first;
    // Only the rows drawn are ranked in full.
    page.rows = ranked.window(shown.first, shown.count);
    return page;
}

void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer) {
    render_table(app, area, buffer, table_page(app, area));
}

void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer, const TablePage& page) {
    ClickMap clicks;
    render_table(app, area, buffer, page, clicks);
}

void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer, const TablePage& page,
                  ClickMap& clicks) {
    tui::render_block(buffer, area);
    const std::optional<TableLayout> layout = table_layout(area);
    if (!layout) return;

    const TabBar tab_bar = table_tab_bar(app, layout->tab_bar.width);
    tui::render_line(buffer, layout->tab_bar, tab_bar.line);
    for (const CaptionPlace& caption : tab_bar.captions) {
        const tui::Rect place{static_cast<std::uint16_t>(layout->tab_bar.x + caption.left), layout->tab_bar.y,
                              static_cast<std::uint16_t>(caption.width), 1};
        clicks.targets.push_back(ClickTarget{place, model::TabClick{caption.tab}});
    }

    const auto listed = static_cast<std::size_t>(page.listed);
    const std::vector<const model::SymbolRow*>& rows = page.rows;
    const tui::Rect& table = layout->table;
    const std::size_t sym_cells = symbol_cells(app, table.width);
    std::vector<tui::TableRow> lines;
    lines.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        lines.push_back(table_symbol_row(*rows[i], i % 2 == 1, sym_cells));
        if (app.view.details == rows[i]->sym) lines.back().style = marked_row_style;
    }
    tui::TableRow header = table_header_row();
    if (app.view.sort) mark_sorted_header(header, *app.view.sort);
    const std::array<std::uint16_t, 10> widths = table_column_widths(sym_cells);
    const DrawnColumns drawn = columns_that_fit(widths, table.width);
    tui::render_table_widget(buffer, table, header, drawn.widths, lines, drawn.spacing);

    // A header's click sorts by its column; a line's shows its row's details.
    std::uint32_t left = table.x;
    for (std::size_t i = 0; i < drawn.widths.size() && i < model::sort_column_count; ++i) {
        const auto width = static_cast<std::uint16_t>(std::min<std::uint32_t>(drawn.widths[i], table.right() - left));
        clicks.targets.push_back(ClickTarget{tui::Rect{static_cast<std::uint16_t>(left), table.y, width, 1},
                                             model::HeaderClick{static_cast<model::SortColumn>(i)}});
        left += drawn.widths[i] + drawn.spacing;
    }
    const std::size_t drawn_lines = std::min<std::size_t>(rows.size(), table.height - 1u);
    for (std::size_t i = 0; i < drawn_lines; ++i) {
        const tui::Rect line{table.x, static_cast<std::uint16_t>(table.y + 1 + i), table.width, 1};
        clicks.targets.push_back(ClickTarget{line, model::RowClick{rows[i]->sym}});
    }

    const std::size_t position = listed == 0 ? 0 : static_cast<std::size_t>(page.first) + 1;
    const model::SymbolRow* details = app.view.details ? app.rows.find(*app.view.details) : nullptr;
    tui::render_line(buffer, layout->footer,
                     details != nullptr ? table_details(*details, position, listed) : table_footer(position, listed));
}

}  // namespace tv::view
