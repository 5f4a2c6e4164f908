#pragma once

#include <cstdint>

#include "model/app.hpp"
#include "tui/event.hpp"
#include "tui/terminal_io.hpp"

namespace tv::shell {

// Applies a mouse report to the view, on the frame of `size` the user sees:
// the wheel scrolls wherever it points (`visible_rows` is the page), and a
// left click acts on what the frame shows under it. Motion, drags, releases,
// the other buttons and the sideways wheel change nothing: they only cause a
// frame. Call with the state mutex held.
void handle_mouse_event(const tui::MouseEvent& event, model::App& app, tui::TerminalSize size,
                        std::uint64_t visible_rows);

}  // namespace tv::shell
