#pragma once

#include "model/app.hpp"
#include "tui/output/buffer.hpp"
#include "tui/rect.hpp"
#include "view/status_lead.hpp"
#include "view/summary_figures.hpp"

namespace tv::view {

// The top region: a titled box with connection status, breadth, sectors,
// dollar-volume leaders and new highs of the day over all known rows. The
// status tells the feed's condition as of `now` (status_lead).
void render_summary(const model::App& app, const tui::Rect& area, tui::Buffer& buffer, model::TimePoint now = {});
// The same from figures already computed for `app`.
void render_summary(const model::App& app, const tui::Rect& area, tui::Buffer& buffer, model::TimePoint now,
                    const SummaryFigures& figures);

}  // namespace tv::view
