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
    line.cells.push_back(TableCell{pad_before(std::to_string(row.hodc), 6),
                                   Style{.fg = row.hodc >= 1 ? colors::Yellow : colors::DarkGray}});
    line.cells.push_back(TableCell{pad_before(fmt_dollars(row.dvol), 7), Style{}});
    line.cells.push_back(TableCell{pad_before(fmt_count(row.vpm), 6), Style{}});
    return line;
}
