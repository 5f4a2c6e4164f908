#pragma once

#include <cstdint>

namespace tv::model {

// The columns of the symbol table, left to right, by the member each shows.
enum class SortColumn : std::uint8_t { Sym, Last, Chg, Vol, RVol, Gap, Hod, HodCount, DollarVol, Vpm };
inline constexpr std::uint8_t sort_column_count = 10;

// An order the user chose by clicking a column's header, in place of the tab's own.
struct ColumnSort {
    SortColumn column = SortColumn::Sym;
    bool ascending = false;  // smallest first; for the symbol, A first

    bool operator==(const ColumnSort&) const = default;
};

// The order a first click on `column`'s header chooses: the symbol A to Z,
// every figure largest first. A second click reverses it.
constexpr ColumnSort first_click_sort(SortColumn column) { return ColumnSort{column, column == SortColumn::Sym}; }

}  // namespace tv::model
