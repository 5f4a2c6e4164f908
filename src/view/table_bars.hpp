#pragma once

#include <cstddef>

#include "model/app.hpp"
#include "tui/widgets/paragraph.hpp"

namespace tv::view {

// The line above the table, `width` columns wide: every tab caption, the
// current one highlighted, then the search being typed or the search kept as a
// filter. When both do not fit, the captions give way to the search.
tui::Line table_tab_bar(const model::App& app, std::size_t width);

// The line below the table: the key help, then "{position}/{count}".
tui::Line table_footer(std::size_t position, std::size_t count);

}  // namespace tv::view
