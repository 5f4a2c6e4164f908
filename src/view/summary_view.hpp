#pragma once

#include <chrono>

#include "model/app.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "view/summary_figures.hpp"

namespace tv::view {

// The top region: a titled box with connection status, breadth, sectors,
// dollar-volume leaders and new highs of the day over all known rows. `quiet`
// is how long the open connection has brought nothing; from 30 seconds on the
// status says so.
void render_summary(const model::App& app, const tui::Rect& area, tui::Buffer& buffer,
                    std::chrono::steady_clock::duration quiet = {});
// The same from figures already computed for `app`.
void render_summary(const model::App& app, const tui::Rect& area, tui::Buffer& buffer,
                    std::chrono::steady_clock::duration quiet, const SummaryFigures& figures);

}  // namespace tv::view
