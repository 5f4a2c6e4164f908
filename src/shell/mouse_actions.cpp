/*
 * Turns one mouse report into a model action and applies it to the app. Wheel notches pass
 * straight through as scroll steps, a left-button press becomes whatever the click map holds at
 * that cell, and every other report changes nothing.
 */
#include "shell/mouse_actions.hpp"

#include <optional>

#include "model/handle_mouse.hpp"

namespace tv::shell {

namespace {

std::optional<model::MouseAction> mouse_action(const tui::MouseEvent& event, const view::ClickMap& clicks) {
    switch (event.kind) {
        case tui::MouseKind::ScrollDown: return model::WheelNotch{.down = true};
        case tui::MouseKind::ScrollUp: return model::WheelNotch{.down = false};
        case tui::MouseKind::Down:
            // Only the left button's press acts; its release and drags fall to the default case
            // below.
            if (event.button != tui::MouseButton::Left) return std::nullopt;
            return clicks.at(event.column, event.row);
        default: return std::nullopt;
    }
}

}  // namespace

void handle_mouse_event(const tui::MouseEvent& event, const view::ClickMap& clicks, model::App& app,
                        std::uint64_t visible_rows) {
    if (std::optional<model::MouseAction> action = mouse_action(event, clicks)) {
        model::handle_mouse(*action, app, visible_rows);
    }
}

}  // namespace tv::shell
