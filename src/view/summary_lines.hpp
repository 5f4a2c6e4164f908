#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "tui/widgets/paragraph.hpp"
#include "view/summary_figures.hpp"

namespace tv::view {

// The panel's four lines for a panel `width` columns wide inside: status and
// breadth, sectors, dollar-volume leaders, and new highs of the day. Each line
// shows only the names and figures that fit whole. A `quiet_note` ("quiet
// 47 s") follows "Connected" in brackets, the status then in Yellow.
std::array<tui::Line, 4> summary_lines(const SummaryFigures& figures, bool connected, std::string_view quiet_note,
                                       std::size_t width);

}  // namespace tv::view
