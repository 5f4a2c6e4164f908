#include "shell/frame_layout.hpp"

#include <array>

#include "tui/layout.hpp"

namespace {
constexpr std::uint16_t summary_height = 6;
}

FrameRegions frame_regions(const Rect& area) {
    static constexpr std::array constraints{Constraint::length(summary_height), Constraint::min(0)};
    std::vector<Rect> parts = split_vertical(area, constraints);
    return FrameRegions{parts[0], parts[1]};
}
