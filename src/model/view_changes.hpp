#pragma once

#include <cstdint>

#include "model/app.hpp"

namespace tv::model {

// The changes of the table that both the keys and the mouse make. A scroll or
// a tab switch also closes the details of a clicked row: they described a row
// the user has now moved away from. Call with the state mutex held.

// Moves the window `rows` rows up, stopping at the top.
void scroll_up(App& app, std::uint64_t rows);

// Moves the window `rows` rows down, no further than where the last listed
// row fills the bottom line of a `page` rows high; an offset already past
// that (the list shrank) is pulled back to it.
void scroll_down(App& app, std::uint64_t rows, std::uint64_t page);

// Shows tab `tab` (an index of TABS) from its top, in its own order; the search stays.
void choose_tab(App& app, std::uint64_t tab);

// The orders a click on a column's header and the sort keys choose. Each
// shows the list from its top and leaves the details open.

// Sorts by `column` in its first order (first_click_sort); when the list is
// sorted by it already, reverses the order.
void sort_by_column(App& app, SortColumn column);

// Sorts by the column right (or left) of the sorted one, in its first order;
// without a chosen order, by the first (or last) column. At the last (or
// first) column nothing changes.
void move_sort(App& app, bool right);

// Reverses the chosen order; without one nothing changes.
void reverse_sort(App& app);

}  // namespace tv::model
