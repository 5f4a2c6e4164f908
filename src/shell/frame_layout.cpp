/*
 * Splits a frame vertically into a fixed six-row summary band and a table that takes whatever
 * height remains.
 */
#include "shell/frame_layout.hpp"

#include <array>

#include "tui/layout.hpp"

namespace tv::shell {

namespace {
constexpr std::uint16_t summary_height = 6;
}

FrameRegions frame_regions(const tui::Rect& area) {
    static constexpr std::array constraints{tui::Constraint::length(summary_height), tui::Constraint::min(0)};
    std::vector<tui::Rect> parts = tui::split_vertical(area, constraints);
    return FrameRegions{parts[0], parts[1]};
}

}  // namespace tv::shell
