#pragma once

#include "model/app.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"

namespace tv::view {

// The lower region: a box with the tab bar, the current tab's rows and the key help.
void render_table(const model::App& app, const tui::Rect& area, tui::Buffer& buffer);

}  // namespace tv::view
