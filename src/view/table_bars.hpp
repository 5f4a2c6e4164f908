#pragma once

#include <cstddef>
#include <vector>

#include "model/app.hpp"
#include "model/symbol_row.hpp"
#include "tui/widgets/paragraph.hpp"

namespace tv::view {

// Where the tab bar draws a tab's caption: its columns from the bar's left edge.
struct CaptionPlace {
    std::size_t tab = 0;  // an index of TABS
    std::size_t left = 0;
    std::size_t width = 0;
};

// The line above the table, `width` columns wide: every tab caption, the
// current one highlighted, then the search being typed or the search kept as a
// filter. The captions give way to the search: where they do not fit beside
// it, the spaces between them go first, then their labels shrink, down to the
// tabs' keys alone.
struct TabBar {
    tui::Line line;
    std::vector<CaptionPlace> captions;  // those drawn, left to right, as far as drawn
};
TabBar table_tab_bar(const model::App& app, std::size_t width);

// The line below the table: the key help, then "{position}/{count}".
tui::Line table_footer(std::size_t position, std::size_t count);

// The line below the table while a clicked row's details take the key help's
// place: its symbol (escaped_symbol), company name, sector, float, market cap and trades, each
// figure in the table's form and "-" for what the row lacks, then
// "{position}/{count}".
tui::Line table_details(const model::SymbolRow& row, std::size_t position, std::size_t count);

}  // namespace tv::view
