#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/app.hpp"
#include "model/get_rows.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"

namespace tv::view {

// The lower region: a box with the tab bar, the current tab's rows and the key help.
void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer);
// The same with the list ranked by a pass that has seen every row: `ranked`
// was made for `app` with table_rank_limit(app, area).
void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer, model::RankScan& ranked);
// How much of the list a table on `area` may show: the window starts at most
// at the scroll offset.
std::uint64_t table_rank_limit(const model::App& app, const tui::Rect& area);
// The widths of the columns drawn for `app` in a table `table_width` cells
// wide, from the left: only those that fit whole, the symbol column widened
// where there is room.
std::vector<std::uint16_t> drawn_column_widths(const model::App& app, std::uint16_t table_width);

}  // namespace tv::view
