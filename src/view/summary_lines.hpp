#pragma once

#include <array>
#include <cstddef>

#include "tui/widgets/paragraph.hpp"
#include "view/status_lead.hpp"
#include "view/summary_figures.hpp"

namespace tv::view {

// The panel's four lines for a panel `width` columns wide inside: status and
// breadth, sectors, dollar-volume leaders, and new highs of the day. Each line
// shows only the names and figures that fit whole; the status, which comes
// first, is cut with "…" where it is wider than the panel.
std::array<tui::Line, 4> summary_lines(const SummaryFigures& figures, const StatusLead& status, std::size_t width);

}  // namespace tv::view
