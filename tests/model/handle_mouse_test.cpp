#include "model/handle_mouse.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/app.hpp"
#include "support/view_state_printing.hpp"

namespace tv::model {

namespace {

struct MouseCase {
    const char* what;
    ViewState before;
    MouseAction action;
    ViewState after;
};

// `count` rows listed on every tab, and a page of 20: with 100 rows the last
// offset is 80.
void run_cases(int count, const std::vector<MouseCase>& cases) {
    std::vector<SymbolRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back({.sym = "S" + std::to_string(i), .last = 1, .chg = 1.0, .hodc = 1});
    App listed = App::create(1000);
    apply_snapshot(listed, std::move(rows));
    for (const MouseCase& c : cases) {
        App app = listed;
        app.view = c.before;
        handle_mouse(c.action, app, 20);
        EXPECT_EQ(app.view, c.after) << c.what;
    }
}

TEST(HandleMouse, WheelScrollsThreeRowsANotchWithinTheKeysBounds) {
    const WheelNotch down{.down = true};
    const WheelNotch up{.down = false};
    run_cases(100, {
                       {"down", {.scroll = 5}, down, {.scroll = 8}},
                       {"down to the last offset", {.scroll = 78}, down, {.scroll = 80}},
                       {"down at the last offset", {.scroll = 80}, down, {.scroll = 80}},
                       {"down past the last offset pulls back", {.scroll = 95}, down, {.scroll = 80}},
                       {"up", {.scroll = 5}, up, {.scroll = 2}},
                       {"up stops at the top", {.scroll = 2}, up, {}},
                       {"up past the last offset moves by three", {.scroll = 95}, up, {.scroll = 92}},
                       {"a notch closes the details", {.scroll = 5, .details = "S1"}, up, {.scroll = 2}},
                       {"even when nothing moves", {.details = "S1"}, up, {}},
                       {"search mode and the search stay",
                        {.search_mode = true, .search = "S", .scroll = 4},
                        down,
                        {.search_mode = true, .search = "S", .scroll = 7}},
                   });
    run_cases(3, {{"everything fits", {}, down, {}}});
}

TEST(HandleMouse, ClicksSwitchTabsAndShowOrCloseDetails) {
    run_cases(100, {
                       {"a tab from its top; the search stays",
                        {.search = "S", .tab = 7, .scroll = 9, .details = "S1"},
                        TabClick{2},
                        {.search = "S", .tab = 2}},
                       {"the current tab, from its top", {.tab = 2, .scroll = 9}, TabClick{2}, {.tab = 2}},
                       {"search mode stays", {.search_mode = true, .scroll = 9}, TabClick{0}, {.search_mode = true}},
                       {"no such tab", {.tab = 1, .scroll = 9}, TabClick{8}, {.tab = 1, .scroll = 9}},
                       {"a row shows its details", {.scroll = 9}, RowClick{"S12"}, {.scroll = 9, .details = "S12"}},
                       {"another row replaces them", {.details = "S1"}, RowClick{"S2"}, {.details = "S2"}},
                       {"anything else closes them", {.scroll = 9, .details = "S1"}, OtherClick{}, {.scroll = 9}},
                   });
}

}  // namespace

}  // namespace tv::model
