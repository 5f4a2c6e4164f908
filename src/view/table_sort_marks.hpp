#pragma once

#include <string>
#include <string_view>

#include "model/column_sort.hpp"
#include "tui/output/style.hpp"
#include "tui/widgets/table.hpp"

namespace tv::view {

// What shows that the user chose the list's order or a row.

// `header`, the exact text of a column's header, with the mark of a sort by
// it after its words: "▲" for smallest (or A) first, "▼" for largest first.
// The text keeps its width; where its words leave no room, the mark takes
// their last character's place.
std::string marked_header(std::string_view header, bool ascending);

// The header line `header` with the sorted column's text marked.
void mark_sorted_header(tui::TableRow& header, const model::ColumnSort& sort);

// The row whose details show, in place of its stripe: reverse video reads on
// either background.
inline constexpr tui::Style marked_row_style{.add = tui::Reversed};

}  // namespace tv::view
