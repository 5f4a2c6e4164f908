#pragma once

#include <cstdint>

#include "model/app.hpp"
#include "model/handle_mouse.hpp"
#include "tui/rect.hpp"

namespace tv::view {

// What a click on cell (`column`, `row`) of the frame hits, where
// render_table(app, area, ...) draws: a tab caption, a column's header, a
// data row, or anything else. Call with the state mutex held, on the state the frame was drawn from.
model::MouseAction table_click(const model::App& app, const tui::Rect& area, std::uint16_t column, std::uint16_t row);

}  // namespace tv::view
