#pragma once

#include <array>
#include <cstdint>

#include "model/symbol_row.hpp"
#include "tui/widgets/table.hpp"

namespace tv::view {

// The ten columns of the symbol table, left to right, with one blank column
// between neighbours: 85 cells in all.
inline constexpr std::array<std::uint16_t, 10> table_column_widths{7, 8, 8, 8, 7, 8, 8, 7, 8, 7};

// The background of the rows at odd positions of the window.
inline constexpr tui::Color stripe_background = tui::Color::rgb(20, 20, 28);

// The header line: White, bold and underlined across the whole width.
tui::TableRow table_header_row();

// One symbol's line; `striped` gives it the stripe background across the width.
tui::TableRow table_symbol_row(const model::SymbolRow& row, bool striped);

}  // namespace tv::view
