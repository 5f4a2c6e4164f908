/*
 * Checks handle_mouse the way the key tests check handle_key. Each case copies an App listing
 * `count` rows, sets its view, applies one MouseAction with a page of 20 and compares the whole
 * resulting ViewState. The wheel shares the keys' scroll bounds at three rows a notch. Tab, row
 * and other clicks switch tabs or open and close details, and header clicks choose and reverse a
 * column order that a tab click gives back.
 */
#include "model/handle_mouse.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/app.hpp"
#include "support/view_state_printing.hpp"

namespace tv::model {

namespace {

// Unlike the key cases there is no quit flag; only the view is compared.
struct MouseCase {
    const char* what;
    ViewState before;
    MouseAction action;
    ViewState after;
};

// `count` rows listed on every tab, and a page of 20: with 100 rows the last
// offset is 80.
void run_cases(int count, const std::vector<MouseCase>& cases) {
    // Rows S0, S1, ... with equal figures, built once and copied for each case so the cases stay
    // independent.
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

// Down from 95 pulls back to 80, but up from 95 moves only three rows, to 92. A notch closes
// details even when scroll stays at 0, and it keeps the search and search mode.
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
    // Three rows fit a page of 20, so a notch down leaves scroll at 0.
    run_cases(3, {{"everything fits", {}, down, {}}});
}

// A tab click scrolls to the top, closes details and keeps search and search mode; TabClick{8}
// names no tab and changes nothing. A row click shows that row's details in place of any others,
// and any other click closes them.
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

// A first header click sorts a figure with the flag false (largest first) and Sym with true (A
// first), scrolls to the top and keeps details. Each repeat on the same column flips the flag, a
// tab click drops the chosen order, and row clicks and notches keep it.
TEST(HandleMouse, HeaderClicksChooseTheOrderAndATabRestoresItsOwn) {
    const ColumnSort last_down{SortColumn::Last, false};
    const ColumnSort last_up{SortColumn::Last, true};
    run_cases(
        100, {
                 {"a figure largest first, from the top; the details stay",
                  {.tab = 7, .scroll = 9, .details = "S1"},
                  HeaderClick{SortColumn::Last},
                  {.tab = 7, .details = "S1", .sort = last_down}},
                 {"the symbol A first", {}, HeaderClick{SortColumn::Sym}, {.sort = ColumnSort{SortColumn::Sym, true}}},
                 {"a second click reverses", {.sort = last_down}, HeaderClick{SortColumn::Last}, {.sort = last_up}},
                 {"and a third again", {.sort = last_up}, HeaderClick{SortColumn::Last}, {.sort = last_down}},
                 {"another column starts from its first order",
                  {.sort = last_up},
                  HeaderClick{SortColumn::Vpm},
                  {.sort = ColumnSort{SortColumn::Vpm, false}}},
                 {"the search and search mode stay",
                  {.search_mode = true, .search = "S"},
                  HeaderClick{SortColumn::Last},
                  {.search_mode = true, .search = "S", .sort = last_down}},
                 {"another tab's caption gives its own order", {.sort = last_up}, TabClick{2}, {.tab = 2}},
                 {"so does the current tab's", {.tab = 2, .sort = last_up}, TabClick{2}, {.tab = 2}},
                 {"a row click keeps the order", {.sort = last_up}, RowClick{"S3"}, {.details = "S3", .sort = last_up}},
                 {"as does a notch",
                  {.scroll = 5, .sort = last_up},
                  WheelNotch{.down = true},
                  {.scroll = 8, .sort = last_up}},
             });
}

}  // namespace

}  // namespace tv::model
