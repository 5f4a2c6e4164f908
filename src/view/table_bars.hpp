#pragma once

#include <cstddef>
#include <optional>

#include "model/app.hpp"
#include "model/symbol_row.hpp"
#include "tui/widgets/paragraph.hpp"

namespace tv::view {

// The line above the table, `width` columns wide: every tab caption, the
// current one highlighted, then the search being typed or the search kept as a
// filter. When both do not fit, the captions give way to the search.
tui::Line table_tab_bar(const model::App& app, std::size_t width);

// The tab whose caption table_tab_bar(app, width) shows at `column`; nullopt
// between captions, on the search and past them.
std::optional<std::size_t> tab_caption_at(const model::App& app, std::size_t width, std::size_t column);

// The line below the table: the key help, then "{position}/{count}".
tui::Line table_footer(std::size_t position, std::size_t count);

// The line below the table while a clicked row's details take the key help's
// place: its symbol (escaped_symbol), company name, sector, float, market cap and trades, each
// figure in the table's form and "-" for what the row lacks, then
// "{position}/{count}".
tui::Line table_details(const model::SymbolRow& row, std::size_t position, std::size_t count);

}  // namespace tv::view
