#include "view/table_columns.hpp"

#include <optional>
#include <string>

#include "view/format.hpp"
#include "view/table_cells.hpp"

namespace {

// Absent values show as a right-aligned "-" in DarkGray, so a missing figure
// never reads as zero.
TableCell optional_cell(const std::optional<double>& value, std::size_t width, std::string (*format)(double),
                        Color (*color)(double)) {
    if (!value) return TableCell{pad_before("-", width), Style{.fg = colors::DarkGray}};
    return TableCell{pad_before(format(*value), width), Style{.fg = color(*value)}};
}

Color rvol_color(double rvol) { return rvol >= 2.0 ? colors::Cyan : colors::White; }

// A cell is one space and its text, so every text the formatters give is
// drawn whole in the columns that show it.
static_assert(table_column_widths[1] - 1 >= price_text_width && table_column_widths[6] - 1 >= price_text_width);
static_assert(table_column_widths[2] - 1 >= pct_text_width && table_column_widths[5] - 1 >= pct_text_width);
static_assert(table_column_widths[3] - 1 >= count_text_width && table_column_widths[9] - 1 >= count_text_width);
static_assert(table_column_widths[4] - 1 >= ratio_text_width);
static_assert(table_column_widths[7] - 1 >= new_highs_text_width);
static_assert(table_column_widths[8] - 1 >= dollars_text_width);

}  // namespace

TableRow table_header_row() {
    TableRow header;
    header.style = Style{.fg = colors::White, .add = Bold | Underlined};
    for (const char* text :
         {" Sym   ", " Last   ", " Chg%   ", " Vol    ", " RVol  ", " Gap%   ", " HOD    ", " HOD#  ", " $Vol   ", " VPM   "}) {
        header.cells.push_back(TableCell{text, Style{}});
    }
    return header;
}

TableRow table_symbol_row(const SymbolRow& row, bool striped) {
    TableRow line;
    line.style = Style{.fg = colors::Default, .bg = striped ? stripe_background : colors::Default};
    line.cells.reserve(table_column_widths.size());
    line.cells.push_back(TableCell{pad_after(row.sym, 6), Style{.fg = colors::White, .add = Bold}});
    line.cells.push_back(TableCell{pad_before(fmt_price(row.last), 7), Style{}});
    line.cells.push_back(optional_cell(row.chg, 7, fmt_pct, sign_color));
    line.cells.push_back(TableCell{pad_before(fmt_count(row.vol), 7), Style{}});
    line.cells.push_back(optional_cell(row.rvol, 6, fmt_ratio, rvol_color));
    line.cells.push_back(optional_cell(row.gap, 7, fmt_pct, sign_color));
    line.cells.push_back(TableCell{pad_before(fmt_price(row.hod), 7), Style{}});
    line.cells.push_back(TableCell{pad_before(fmt_new_highs(row.hodc), 6),
                                   Style{.fg = row.hodc >= 1 ? colors::Yellow : colors::DarkGray}});
    line.cells.push_back(TableCell{pad_before(fmt_dollars(row.dvol), 7), Style{}});
    line.cells.push_back(TableCell{pad_before(fmt_count(row.vpm), 6), Style{}});
    return line;
}
