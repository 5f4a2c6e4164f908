#pragma once

#include "tui/rect.hpp"

namespace tv::shell {

// The two regions of every frame, stacked, both full width.
struct FrameRegions {
    tui::Rect summary;  // the top 6 rows, or the whole height when there are fewer
    tui::Rect table;    // everything below; height 0 when the terminal has 6 rows or fewer
};

FrameRegions frame_regions(const tui::Rect& area);

}  // namespace tv::shell
