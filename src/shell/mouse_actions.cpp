#include "shell/mouse_actions.hpp"

#include <optional>

#include "model/handle_mouse.hpp"
#include "shell/frame_layout.hpp"
#include "view/table_clicks.hpp"

namespace tv::shell {

namespace {

std::optional<model::MouseAction> mouse_action(const tui::MouseEvent& event, const model::App& app,
                                               tui::TerminalSize size) {
    switch (event.kind) {
        case tui::MouseKind::ScrollDown: return model::WheelNotch{.down = true};
        case tui::MouseKind::ScrollUp: return model::WheelNotch{.down = false};
        case tui::MouseKind::Down:
            if (event.button != tui::MouseButton::Left) return std::nullopt;
            return view::table_click(app, frame_regions(tui::Rect{0, 0, size.columns, size.rows}).table, event.column,
                                     event.row);
        default: return std::nullopt;
    }
}

}  // namespace

void handle_mouse_event(const tui::MouseEvent& event, model::App& app, tui::TerminalSize size,
                        std::uint64_t visible_rows) {
    if (std::optional<model::MouseAction> action = mouse_action(event, app, size)) {
        model::handle_mouse(*action, app, visible_rows);
    }
}

}  // namespace tv::shell
