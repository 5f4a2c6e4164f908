#pragma once

#include "model/app.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"

namespace tv::view {

// The top region: a titled box with connection status, breadth, sectors,
// dollar-volume leaders and new highs of the day over all known rows.
void render_summary(const model::App& app, const tui::Rect& area, tui::Buffer& buffer);

}  // namespace tv::view
