#include "view/table_columns.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/row_facts.hpp"
#include "tui/width.hpp"
#include "view/format.hpp"
#include "view/table_cells.hpp"

namespace tv::view {

namespace {

// A cell's text and its foreground, before the cell's leading space and padding.
struct CellContent {
    std::string text;
    tui::Style style;
};

enum class Align { left, right };

// One column: its width, its header text, and how a row fills its cell: one
// space, then the text padded to the rest of the width on the side `align`
// leaves free.
struct TableColumn {
    std::uint16_t width;
    std::string_view header;  // exact, trailing spaces included
    Align align;
    std::size_t widest_text;  // the widest text `cell` gives
    CellContent (*cell)(const model::SymbolRow&);
};

// The longest symbol the narrow column shows whole; a longer one ends in "…"
// at this width. The rows flag every symbol that may be longer.
constexpr std::size_t table_symbol_columns = symbol_cells_narrow;
static_assert(table_symbol_columns == model::long_symbol_bytes);

tui::Style in_color(tui::Color color) { return tui::Style{.fg = color}; }

// Absent values show as a "-" in DarkGray, so a missing figure never reads as zero.
CellContent optional_figure(const std::optional<double>& value, std::string (*format)(double),
                            tui::Color (*color)(double)) {
    if (!value) return CellContent{"-", in_color(tui::colors::DarkGray)};
    return CellContent{format(*value), in_color(color(*value))};
}

tui::Color rvol_color(double rvol) { return rvol >= 2.0 ? tui::colors::Cyan : tui::colors::White; }

constexpr std::array<TableColumn, 10> columns{{
    {7, " Sym   ", Align::left, table_symbol_columns,
     [](const model::SymbolRow& row) {
         return CellContent{tui::cut_with_ellipsis(row.sym, table_symbol_columns),
                            tui::Style{.fg = tui::colors::White, .add = tui::Bold}};
     }},
    {8, " Last   ", Align::right, price_text_width,
     [](const model::SymbolRow& row) {
         return CellContent{fmt_price(row.last), {}};
     }},
    {8, " Chg%   ", Align::right, pct_text_width,
     [](const model::SymbolRow& row) { return optional_figure(row.chg, fmt_pct, sign_color); }},
    {8, " Vol    ", Align::right, count_text_width,
     [](const model::SymbolRow& row) {
         return CellContent{fmt_count(row.vol), {}};
     }},
    {7, " RVol  ", Align::right, ratio_text_width,
     [](const model::SymbolRow& row) { return optional_figure(row.rvol, fmt_ratio, rvol_color); }},
    {8, " Gap%   ", Align::right, pct_text_width,
     [](const model::SymbolRow& row) { return optional_figure(row.gap, fmt_pct, sign_color); }},
    {8, " HOD    ", Align::right, price_text_width,
     [](const model::SymbolRow& row) {
         return CellContent{fmt_price(row.hod), {}};
     }},
    {7, " HOD#  ", Align::right, new_highs_text_width,
     [](const model::SymbolRow& row) {
         return CellContent{fmt_new_highs(row.hodc),
                            in_color(row.hodc >= 1 ? tui::colors::Yellow : tui::colors::DarkGray)};
     }},
    {8, " $Vol   ", Align::right, dollars_text_width,
     [](const model::SymbolRow& row) {
         return CellContent{fmt_dollars(row.dvol), {}};
     }},
    {7, " VPM   ", Align::right, count_text_width,
     [](const model::SymbolRow& row) {
         return CellContent{fmt_count(row.vpm), {}};
     }},
}};

// A header spans its column exactly, and every text a cell gives fits after
// the cell's leading space, so no figure is ever cut on screen.
constexpr bool columns_fit() {
    for (const TableColumn& column : columns) {
        if (column.header.size() != column.width || column.widest_text + 1 > column.width) return false;
    }
    return true;
}
static_assert(columns_fit());

constexpr std::array<std::uint16_t, columns.size()> widths = [] {
    std::array<std::uint16_t, columns.size()> out{};
    for (std::size_t i = 0; i < columns.size(); ++i) out[i] = columns[i].width;
    return out;
}();

// The narrow table: every column and the blank column between neighbours.
constexpr std::size_t narrow_table_width = [] {
    std::size_t sum = widths.size() - 1;
    for (std::uint16_t width : widths) sum += width;
    return sum;
}();
static_assert(narrow_table_width == 85);

}  // namespace

std::size_t symbol_cells_for(std::uint16_t table_width, std::size_t longest_symbol) {
    if (table_width <= narrow_table_width || longest_symbol <= table_symbol_columns) return table_symbol_columns;
    const std::size_t room = table_symbol_columns + (table_width - narrow_table_width);
    return std::min({longest_symbol, room, symbol_cells_widest});
}

std::array<std::uint16_t, 10> table_column_widths(std::size_t symbol_cells) {
    std::array<std::uint16_t, 10> out = widths;
    out[0] = static_cast<std::uint16_t>(std::clamp(symbol_cells, table_symbol_columns, symbol_cells_widest) + 1);
    return out;
}

tui::TableRow table_header_row() {
    tui::TableRow header;
    header.style = tui::Style{.fg = tui::colors::White, .add = tui::Bold | tui::Underlined};
    for (const TableColumn& column : columns) header.cells.push_back(tui::TableCell{std::string(column.header), {}});
    return header;
}

tui::TableRow table_symbol_row(const model::SymbolRow& row, bool striped, std::size_t symbol_cells) {
    tui::TableRow line;
    // The table draws on blank cells: only the stripe needs styling.
    if (striped) line.style = tui::Style{.bg = stripe_background};
    line.cells.reserve(columns.size());
    for (const TableColumn& column : columns) {
        CellContent cell = column.cell(row);
        std::size_t room = column.width - 1u;
        if (&column == &columns.front() && symbol_cells > table_symbol_columns) {
            room = std::min(symbol_cells, symbol_cells_widest);
            cell.text = tui::cut_with_ellipsis(row.sym, room);
        }
        line.cells.push_back(tui::TableCell{
            column.align == Align::left ? pad_after(cell.text, room) : pad_before(cell.text, room), cell.style});
    }
    return line;
}

}  // namespace tv::view
