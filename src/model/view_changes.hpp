#pragma once

#include <cstdint>

#include "model/app.hpp"

namespace tv::model {

// The moves of the table that both the keys and the mouse make. Each one also
// closes the details of a clicked row: they described a row the user has now
// moved away from. Call with the state mutex held.

// Moves the window `rows` rows up, stopping at the top.
void scroll_up(App& app, std::uint64_t rows);

// Moves the window `rows` rows down, no further than where the last listed
// row fills the bottom line of a `page` rows high; an offset already past
// that (the list shrank) is pulled back to it.
void scroll_down(App& app, std::uint64_t rows, std::uint64_t page);

// Shows tab `tab` (an index of TABS) from its top, in its own order; the search stays.
void choose_tab(App& app, std::uint64_t tab);

}  // namespace tv::model
