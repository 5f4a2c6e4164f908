#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/symbol_row.hpp"
#include "tui/widgets/table.hpp"

namespace tv::view {

// The symbol column shows symbols of up to 6 cells whole. A table wider than
// its 85 cells lends the spare width to longer symbols, up to 12 cells.
inline constexpr std::size_t symbol_cells_narrow = 6;
inline constexpr std::size_t symbol_cells_widest = 12;

// The cells of a symbol the column shows in a table `table_width` cells wide
// whose longest listed symbol is `longest_symbol` cells wide.
std::size_t symbol_cells_for(std::uint16_t table_width, std::size_t longest_symbol);

// The widths of the ten columns of the symbol table, left to right, taken from
// the columns themselves, the symbol column sized for `symbol_cells`; one
// blank column lies between neighbours, 85 cells in all when narrow (a
// narrower table drops those blank columns first).
std::array<std::uint16_t, 10> table_column_widths(std::size_t symbol_cells = symbol_cells_narrow);

// The background of the rows at odd positions of the window.
inline constexpr tui::Color stripe_background = tui::Color::rgb(20, 20, 28);

// The header line: White, bold and underlined across the whole width.
tui::TableRow table_header_row();

// One symbol's line; `striped` gives it the stripe background across the
// width. A symbol wider than `symbol_cells` ends in "…" at that width.
tui::TableRow table_symbol_row(const model::SymbolRow& row, bool striped,
                               std::size_t symbol_cells = symbol_cells_narrow);

}  // namespace tv::view
