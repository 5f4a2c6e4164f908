#include "view/table_columns.hpp"

#include <optional>
#include <string>

#include "view/format.hpp"
#include "view/table_cells.hpp"

namespace tv::view {

namespace {

// Absent values show as a right-aligned "-" in DarkGray, so a missing figure
// never reads as zero.
tui::TableCell optional_cell(const std::optional<double>& value, std::size_t width, std::string (*format)(double),
                             tui::Color (*color)(double)) {
    if (!value) return tui::TableCell{pad_before("-", width), tui::Style{.fg = tui::colors::DarkGray}};
    return tui::TableCell{pad_before(format(*value), width), tui::Style{.fg = color(*value)}};
}

tui::Color rvol_color(double rvol) { return rvol >= 2.0 ? tui::colors::Cyan : tui::colors::White; }

// A cell is one space and its text, so every text the formatters give is
// drawn whole in the columns that show it.
static_assert(table_column_widths[1] - 1 >= price_text_width && table_column_widths[6] - 1 >= price_text_width);
static_assert(table_column_widths[2] - 1 >= pct_text_width && table_column_widths[5] - 1 >= pct_text_width);
static_assert(table_column_widths[3] - 1 >= count_text_width && table_column_widths[9] - 1 >= count_text_width);
static_assert(table_column_widths[4] - 1 >= ratio_text_width);
static_assert(table_column_widths[7] - 1 >= new_highs_text_width);
static_assert(table_column_widths[8] - 1 >= dollars_text_width);

}  // namespace

tui::TableRow table_header_row() {
    tui::TableRow header;
    header.style = tui::Style{.fg = tui::colors::White, .add = tui::Bold | tui::Underlined};
    for (const char* text : {" Sym   ", " Last   ", " Chg%   ", " Vol    ", " RVol  ", " Gap%   ", " HOD    ",
                             " HOD#  ", " $Vol   ", " VPM   "}) {
        header.cells.push_back(tui::TableCell{text, tui::Style{}});
    }
    return header;
}

tui::TableRow table_symbol_row(const model::SymbolRow& row, bool striped) {
    tui::TableRow line;
    // The table draws on blank cells: only the stripe needs styling.
    if (striped) line.style = tui::Style{.bg = stripe_background};
    line.cells.reserve(table_column_widths.size());
    line.cells.push_back(tui::TableCell{pad_after(row.sym, 6), tui::Style{.fg = tui::colors::White, .add = tui::Bold}});
    line.cells.push_back(tui::TableCell{pad_before(fmt_price(row.last), 7), tui::Style{}});
    line.cells.push_back(optional_cell(row.chg, 7, fmt_pct, sign_color));
    line.cells.push_back(tui::TableCell{pad_before(fmt_count(row.vol), 7), tui::Style{}});
    line.cells.push_back(optional_cell(row.rvol, 6, fmt_ratio, rvol_color));
    line.cells.push_back(optional_cell(row.gap, 7, fmt_pct, sign_color));
    line.cells.push_back(tui::TableCell{pad_before(fmt_price(row.hod), 7), tui::Style{}});
    line.cells.push_back(tui::TableCell{pad_before(fmt_new_highs(row.hodc), 6),
                                        tui::Style{.fg = row.hodc >= 1 ? tui::colors::Yellow : tui::colors::DarkGray}});
    line.cells.push_back(tui::TableCell{pad_before(fmt_dollars(row.dvol), 7), tui::Style{}});
    line.cells.push_back(tui::TableCell{pad_before(fmt_count(row.vpm), 6), tui::Style{}});
    return line;
}

}  // namespace tv::view
