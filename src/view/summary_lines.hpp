#pragma once

#include <array>
#include <cstddef>

#include "tui/widgets/paragraph.hpp"
#include "view/summary_figures.hpp"

namespace tv::view {

// The panel's four lines for a panel `width` columns wide inside: status and
// breadth, sectors, dollar-volume leaders, and new highs of the day. Each line
// shows only the names and figures that fit whole.
std::array<tui::Line, 4> summary_lines(const SummaryFigures& figures, bool connected, std::size_t width);

}  // namespace tv::view
