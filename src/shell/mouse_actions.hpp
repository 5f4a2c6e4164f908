#pragma once

#include <optional>

#include "model/app.hpp"
#include "model/handle_mouse.hpp"
#include "tui/event.hpp"
#include "tui/terminal_io.hpp"

namespace tv::shell {

// What a mouse report asks of the view on the frame of `size` the user sees:
// the wheel scrolls wherever it points, and a left click is resolved against
// what the frame shows under it. nullopt for the reports that only cause a
// frame: motion, drags, releases, the other buttons and the sideways wheel.
// Call with the state mutex held.
std::optional<model::MouseAction> mouse_action(const tui::MouseEvent& event, const model::App& app,
                                               tui::TerminalSize size);

}  // namespace tv::shell
