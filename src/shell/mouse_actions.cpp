#include "shell/mouse_actions.hpp"

#include "shell/frame_layout.hpp"
#include "view/table_clicks.hpp"

namespace tv::shell {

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

}  // namespace tv::shell
