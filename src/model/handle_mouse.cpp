/*
 * Applies a decoded mouse action to the view state: std::visit selects the Apply overload for
 * whichever variant alternative is held. Each overload reuses the scroll, tab and sort helpers the
 * keys call, or sets or clears the details symbol.
 */
#include "model/handle_mouse.hpp"

#include "model/tabs.hpp"
#include "model/view_changes.hpp"

namespace tv::model {

namespace {

struct Apply {
    App& app;
    std::uint64_t page;

    void operator()(const WheelNotch& notch) const {
        if (notch.down) {
            scroll_down(app, wheel_notch_rows, page);
        } else {
            scroll_up(app, wheel_notch_rows);
        }
    }
    void operator()(const TabClick& click) const {
        // A tab index past the end of TABS is ignored, not handed to choose_tab.
        if (click.tab < TABS.size()) choose_tab(app, click.tab);
    }
    void operator()(const RowClick& click) const { app.view.details = click.sym; }
    void operator()(const HeaderClick& click) const { sort_by_column(app, click.column); }
    void operator()(const OtherClick&) const { app.view.details.reset(); }
};

}  // namespace

void handle_mouse(const MouseAction& action, App& app, std::uint64_t visible_rows) {
    std::visit(Apply{app, visible_rows}, action);
}

}  // namespace tv::model
