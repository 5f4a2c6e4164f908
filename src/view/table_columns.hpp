#pragma once

#include <cstdint>
#include <span>

#include "model/symbol_row.hpp"
#include "tui/widgets/table.hpp"

namespace tv::view {

// The widths of the ten columns of the symbol table, left to right, taken from
// the columns themselves; one blank column lies between neighbours, 85 cells
// in all.
std::span<const std::uint16_t> table_column_widths();

// The background of the rows at odd positions of the window.
inline constexpr tui::Color stripe_background = tui::Color::rgb(20, 20, 28);

// The header line: White, bold and underlined across the whole width.
tui::TableRow table_header_row();

// One symbol's line; `striped` gives it the stripe background across the width.
tui::TableRow table_symbol_row(const model::SymbolRow& row, bool striped);

}  // namespace tv::view
