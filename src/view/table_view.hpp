#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/app.hpp"
#include "model/get_rows.hpp"
#include "tui/output/buffer.hpp"
#include "tui/rect.hpp"
#include "view/click_map.hpp"
#include "view/table_layout.hpp"

namespace tv::view {

// The part of the list a table draws, ranked before it is drawn: how many rows
// the list holds, and the rows on screen from list position `first`. The rows
// point into the record, valid while the state mutex is held.
struct TablePage {
    std::uint64_t listed = 0;
    std::uint64_t first = 0;
    std::vector<const model::SymbolRow*> rows;
};

// The lower region: a box with the tab bar, the current tab's rows and the key help.
void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer);
// The same with the page already ranked: table_page(app, area, ...).
void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer, const TablePage& page);
// The same, recording in `clicks` where it drew what a click acts on.
void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer, const TablePage& page,
                  ClickMap& clicks);

// How much of the list a table on `area` may show: the window starts at most
// at the scroll offset.
std::uint64_t table_rank_limit(const model::App& app, const tui::Rect& area);
// The part of a list of `listed` rows that a table on `area` shows.
ShownRows table_window(const model::App& app, const tui::Rect& area, std::uint64_t listed);
// The page a table on `area` shows, ranked by a pass of its own.
TablePage table_page(const model::App& app, const tui::Rect& area);
// The same from a ranking made for `app` with table_rank_limit(app, area) that
// has seen every row, so that a pass over the rows made for other figures can
// rank the list too.
TablePage table_page(const model::App& app, const tui::Rect& area, model::RankScan& ranked);
}  // namespace tv::view
