#pragma once

#include <cstdint>

#include "model/app.hpp"
#include "tui/input/event.hpp"
#include "view/click_map.hpp"

namespace tv::shell {

// Applies a mouse report to the view, on the frame the user sees, whose
// targets are `clicks`: the wheel scrolls wherever it points (`visible_rows`
// is the page), and a left click acts on what that frame drew under it, even
// when the rows have been ranked anew since. Motion, drags, releases, the
// other buttons and the sideways wheel change nothing: they only cause a
// frame. Call with the state mutex held.
void handle_mouse_event(const tui::MouseEvent& event, const view::ClickMap& clicks, model::App& app,
                        std::uint64_t visible_rows);

}  // namespace tv::shell
