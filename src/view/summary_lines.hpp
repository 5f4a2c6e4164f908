#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "tui/widgets/paragraph.hpp"
#include "view/summary_figures.hpp"

// The panel's four lines for a panel `width` columns wide inside: status and
// breadth, sectors, dollar-volume leaders, and new highs of the day. Each line
// shows only the names and figures that fit whole.
std::array<Line, 4> summary_lines(const SummaryFigures& figures, bool connected, std::size_t width);

// The first `max_bytes` bytes of `text`, moved back to the start of a UTF-8
// character when the cut would fall inside one.
std::string_view cut_utf8(std::string_view text, std::size_t max_bytes);
