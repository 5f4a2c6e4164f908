/*
 * Checks handle_key against whole ViewState values. Each case copies an App filled by
 * apply_snapshot, sets its view, sends one KeyEvent with a page height, and compares the returned
 * quit flag and the resulting view. In command mode keys scroll, switch tabs, start a search, sort
 * or quit; in search mode printable characters are typed into the search as UTF-8. Further tests
 * check which keys close details or drop a chosen column order, that sort keys match header clicks
 * sent through handle_mouse, and how the listed row count and the page bound the scroll offset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/app.hpp"
#include "model/handle_key.hpp"
#include "model/handle_mouse.hpp"
#include "support/view_state_printing.hpp"

namespace tv::model {

namespace {

// A state with `count` rows listed on every numeric tab and "8:All".
App app_with_rows(int count) {
    std::vector<SymbolRow> rows;
    for (int i = 0; i < count; ++i) {
        // Every row has the same figures and a distinct symbol S0, S1, ..., so a search filters by
        // symbol alone, e.g. "s1" keeps S1 and S10..S19.
        rows.push_back({.sym = "S" + std::to_string(i), .last = 1, .chg = 1.0, .hodc = 1});
    }
    App app = App::create(1000);
    apply_snapshot(app, std::move(rows));
    return app;
}

// One table row: the view before, the key, the expected view after and whether handle_key reports
// quit; quit defaults to false so only the quitting cases spell it out.
struct KeyCase {
    const char* what;
    ViewState before;
    base::KeyEvent key;
    ViewState after;
    bool quit = false;
};

// Shorthands for a character event and a named-key event, with no modifiers unless given.
const base::KeyEvent ch(char32_t c, std::uint8_t mods = base::NoModifier) { return base::KeyEvent::character(c, mods); }

const base::KeyEvent key(base::KeyCode code, std::uint8_t mods = base::NoModifier) {
    return base::KeyEvent::key(code, mods);
}

// 100 listed rows, a page of 20: last = 80.
void run_cases(const std::vector<KeyCase>& cases) {
    // Built once and copied for each case, so no case sees state left by another; with 100 rows
    // and a page of 20 the last scroll offset is 100 - 20 = 80.
    const App rows = app_with_rows(100);
    for (const KeyCase& c : cases) {
        App app = rows;
        app.view = c.before;
        // The third argument is the page height in rows; it is both the PageUp/PageDown step and
        // what the last offset is counted from.
        const bool quit = handle_key(c.key, app, 20);
        // The case label goes into the failure message so the failing row can be found.
        EXPECT_EQ(quit, c.quit) << c.what;
        EXPECT_EQ(app.view, c.after) << c.what;
    }
}

// Up/k and Down/j move one row, the page keys move 20, and moves clamp to [0, 80]: Down or
// PageDown from past 80 pulls back to 80, while Up from 95 only reaches 94. Digits 1 to 8 pick
// tabs 0 to 7 from the top, and Esc clears a kept search. Only q, Ctrl+q and Ctrl+c, with or
// without Shift, quit; other modifiers are ignored, and a key release acts like a press.
TEST(HandleKey, CommandMode) {
    run_cases({
        {"Up", {.scroll = 5}, key(base::KeyCode::Up), {.scroll = 4}},
        {"Up at 0", {}, key(base::KeyCode::Up), {}},
        {"k", {.scroll = 5}, ch('k'), {.scroll = 4}},
        {"Down", {.scroll = 5}, key(base::KeyCode::Down), {.scroll = 6}},
        {"j", {.scroll = 79}, ch('j'), {.scroll = 80}},
        {"j at last", {.scroll = 80}, ch('j'), {.scroll = 80}},
        {"Down beyond last pulls back", {.scroll = 95}, key(base::KeyCode::Down), {.scroll = 80}},
        {"Up beyond last moves by one", {.scroll = 95}, key(base::KeyCode::Up), {.scroll = 94}},
        {"PageDown near last", {.scroll = 70}, key(base::KeyCode::PageDown), {.scroll = 80}},
        {"PageDown beyond last pulls back", {.scroll = 500}, key(base::KeyCode::PageDown), {.scroll = 80}},
        {"PageUp below 0", {.scroll = 19}, key(base::KeyCode::PageUp), {}},
        {"/ starts an empty search", {.search = "OLD", .scroll = 7}, ch('/'), {.search_mode = true}},
        {"1", {.tab = 7, .scroll = 3}, ch('1'), {}},
        {"8 keeps the search", {.search = "AB", .scroll = 3}, ch('8'), {.search = "AB", .tab = 7}},
        {"0 is no tab", {.tab = 2, .scroll = 3}, ch('0'), {.tab = 2, .scroll = 3}},
        {"9 is no tab", {.tab = 2, .scroll = 3}, ch('9'), {.tab = 2, .scroll = 3}},
        {"q quits", {.scroll = 3}, ch('q'), {.scroll = 3}, true},
        {"Q is no command", {.scroll = 3}, ch('Q'), {.scroll = 3}},
        {"K is no command", {.scroll = 3}, ch('K'), {.scroll = 3}},
        {"J is no command", {.scroll = 3}, ch('J'), {.scroll = 3}},
        {"Ctrl+c quits", {}, ch('c', base::Control), {}, true},
        {"Ctrl+Shift+c quits", {}, ch('c', base::Control | base::Shift), {}, true},
        {"c alone", {}, ch('c'), {}},
        {"Alt+c", {}, ch('c', base::Alt), {}},
        {"Ctrl+C capital", {}, ch('C', base::Control), {}},
        {"Ctrl+q quits", {}, ch('q', base::Control), {}, true},
        {"Alt+j moves", {.scroll = 1}, ch('j', base::Alt), {.scroll = 2}},
        {"Shift+3 switches", {}, ch('3', base::Shift), {.tab = 2}},
        {"Ctrl+/ searches", {.search = "X"}, ch('/', base::Control), {.search_mode = true}},
        {"Esc clears a kept search", {.search = "AB", .scroll = 4}, key(base::KeyCode::Esc), {}},
        {"Enter", {.search = "AB", .scroll = 4}, key(base::KeyCode::Enter), {.search = "AB", .scroll = 4}},
        {"Backspace", {.search = "AB", .scroll = 4}, key(base::KeyCode::Backspace), {.search = "AB", .scroll = 4}},
        {"Left", {.scroll = 4}, key(base::KeyCode::Left), {.scroll = 4}},
        {"Right", {.scroll = 4}, key(base::KeyCode::Right), {.scroll = 4}},
        {"Home", {.scroll = 4}, key(base::KeyCode::Home), {.scroll = 4}},
        {"End", {.scroll = 4}, key(base::KeyCode::End), {.scroll = 4}},
        {"Tab", {.scroll = 4}, key(base::KeyCode::Tab), {.scroll = 4}},
        {"Delete", {.scroll = 4}, key(base::KeyCode::Delete), {.scroll = 4}},
        {"F1", {.scroll = 4}, base::KeyEvent{base::KeyCode::F, 0, 1}, {.scroll = 4}},
        {"Release of Down still moves",
         {.scroll = 4},
         base::KeyEvent{base::KeyCode::Down, 0, 0, base::NoModifier, base::KeyKind::Release},
         {.scroll = 5}},
    });
}

// Every character, including q, digits, / and Ctrl+c, is appended as UTF-8 and resets scroll to 0;
// surrogates and code points above U+10FFFF are dropped but still reset scroll. Backspace removes
// one whole code point (é, € and 😀 take two, three and four bytes) and resets scroll. Enter leaves
// search mode keeping search and scroll, Esc clears everything, and navigation keys change
// nothing.
TEST(HandleKey, SearchMode) {
    run_cases({
        {"letter appended",
         {.search_mode = true, .search = "A", .scroll = 9},
         ch('b'),
         {.search_mode = true, .search = "Ab"}},
        {"q is typed", {.search_mode = true}, ch('q'), {.search_mode = true, .search = "q"}},
        {"Ctrl+c is typed", {.search_mode = true}, ch('c', base::Control), {.search_mode = true, .search = "c"}},
        {"digits are typed", {.search_mode = true, .tab = 4}, ch('1'), {.search_mode = true, .search = "1", .tab = 4}},
        {"/ is typed", {.search_mode = true, .search = "A"}, ch('/'), {.search_mode = true, .search = "A/"}},
        {"two-byte", {.search_mode = true, .search = "a"}, ch(U'é'), {.search_mode = true, .search = "aé"}},
        {"three-byte", {.search_mode = true}, ch(U'€'), {.search_mode = true, .search = "€"}},
        {"four-byte", {.search_mode = true}, ch(U'😀'), {.search_mode = true, .search = "😀"}},
        {"surrogate is no character",
         {.search_mode = true, .search = "a", .scroll = 3},
         ch(0xD800),
         {.search_mode = true, .search = "a"}},
        {"beyond Unicode", {.search_mode = true, .search = "a"}, ch(0x110000), {.search_mode = true, .search = "a"}},
        {"Backspace removes one",
         {.search_mode = true, .search = "ab", .scroll = 2},
         key(base::KeyCode::Backspace),
         {.search_mode = true, .search = "a"}},
        {"Backspace removes é whole",
         {.search_mode = true, .search = "aé"},
         key(base::KeyCode::Backspace),
         {.search_mode = true, .search = "a"}},
        {"Backspace removes € whole",
         {.search_mode = true, .search = "€"},
         key(base::KeyCode::Backspace),
         {.search_mode = true}},
        {"Backspace removes 😀 whole",
         {.search_mode = true, .search = "x😀"},
         key(base::KeyCode::Backspace),
         {.search_mode = true, .search = "x"}},
        {"Backspace on empty",
         {.search_mode = true, .scroll = 6},
         key(base::KeyCode::Backspace),
         {.search_mode = true}},
        {"Enter keeps the search",
         {.search_mode = true, .search = "AB", .scroll = 5},
         key(base::KeyCode::Enter),
         {.search = "AB", .scroll = 5}},
        {"Esc clears", {.search_mode = true, .search = "AB", .scroll = 5}, key(base::KeyCode::Esc), {}},
        {"Up is ignored",
         {.search_mode = true, .scroll = 5},
         key(base::KeyCode::Up),
         {.search_mode = true, .scroll = 5}},
        {"Down is ignored",
         {.search_mode = true, .scroll = 5},
         key(base::KeyCode::Down),
         {.search_mode = true, .scroll = 5}},
        {"PageDown is ignored",
         {.search_mode = true, .scroll = 5},
         key(base::KeyCode::PageDown),
         {.search_mode = true, .scroll = 5}},
        {"Left",
         {.search_mode = true, .search = "A", .scroll = 5},
         key(base::KeyCode::Left),
         {.search_mode = true, .search = "A", .scroll = 5}},
        {"Delete",
         {.search_mode = true, .search = "A", .scroll = 5},
         key(base::KeyCode::Delete),
         {.search_mode = true, .search = "A", .scroll = 5}},
        {"Tab",
         {.search_mode = true, .search = "A", .scroll = 5},
         key(base::KeyCode::Tab),
         {.search_mode = true, .search = "A", .scroll = 5}},
    });
}

// Details shown for a clicked row close on Esc, a tab key and the scroll
// keys; every other key leaves them, in either mode.
TEST(HandleKey, DetailsCloseOnEscTabAndScrollKeys) {
    // Each start state has search "S", scroll 5 and details "S1"; the bool says whether the key
    // must close the details.
    const App rows = app_with_rows(100);
    // In command mode the tab digit, Esc and the scroll keys close details, but '/', the non-tab
    // '0', an unbound 'x', Enter and Left leave them.
    const std::vector<std::pair<base::KeyEvent, bool>> command_keys = {
        {key(base::KeyCode::Esc), true},
        {ch('3'), true},
        {key(base::KeyCode::Up), true},
        {key(base::KeyCode::Down), true},
        {ch('k'), true},
        {ch('j'), true},
        {key(base::KeyCode::PageUp), true},
        {key(base::KeyCode::PageDown), true},
        {ch('/'), false},
        {ch('0'), false},
        {ch('x'), false},
        {key(base::KeyCode::Enter), false},
        {key(base::KeyCode::Left), false},
    };
    // In search mode only Esc closes details, since digits and letters are typed and the other
    // keys edit or are ignored.
    const std::vector<std::pair<base::KeyEvent, bool>> search_keys = {
        {key(base::KeyCode::Esc), true},
        {ch('3'), false},
        {ch('j'), false},
        {key(base::KeyCode::Backspace), false},
        {key(base::KeyCode::Down), false},
        {key(base::KeyCode::Enter), false},
    };
    for (bool search_mode : {false, true}) {
        for (const auto& [pressed, closes] : search_mode ? search_keys : command_keys) {
            App app = rows;
            app.view = ViewState{.search_mode = search_mode, .search = "S", .scroll = 5, .details = "S1"};
            handle_key(pressed, app, 20);
            // Only the details are checked; the message names the mode and the key's code and
            // character, so a failing pair can be identified.
            EXPECT_EQ(app.view.details.has_value(), !closes)
                << (search_mode ? "search mode, " : "") << "code " << static_cast<int>(pressed.code) << " char "
                << static_cast<std::uint32_t>(pressed.ch);
        }
    }
}

// Esc closes an open details line and does nothing else; the next Esc clears
// the search as it would have, in either mode.
TEST(HandleKey, EscClosesDetailsBeforeItClearsTheSearch) {
    // One App serves both modes; each pass overwrites its view first.
    App app = app_with_rows(100);
    for (bool search_mode : {false, true}) {
        const ViewState kept{.search_mode = search_mode, .search = "S", .scroll = 5};
        ViewState with_details = kept;
        with_details.details = "S1";
        app.view = with_details;
        // The first Esc must not quit, and it may drop only the details, leaving search, mode and
        // scroll as they were.
        EXPECT_FALSE(handle_key(key(base::KeyCode::Esc), app, 20));
        EXPECT_EQ(app.view, kept);
        // With no details left, Esc clears the search, leaves search mode and scrolls to the top,
        // which gives the default view.
        EXPECT_FALSE(handle_key(key(base::KeyCode::Esc), app, 20));
        EXPECT_EQ(app.view, ViewState{});
    }
}

// A column order chosen by a click stays through every key, Esc included,
// but for a tab key, the current tab's too, which brings the tab's own back.
TEST(HandleKey, ChosenOrderEndsOnlyWithATabKey) {
    const App rows = app_with_rows(100);
    // The start state is on tab 7, so '8' is the current tab's digit and '1' another tab's; both
    // drop the chosen order, while Esc, scrolling, '/' and the non-tab '9' keep it.
    const std::vector<std::pair<base::KeyEvent, bool>> command_keys = {
        {ch('1'), true},
        {ch('8'), true},
        {key(base::KeyCode::Esc), false},
        {key(base::KeyCode::Down), false},
        {key(base::KeyCode::PageUp), false},
        {ch('/'), false},
        {ch('9'), false},
    };
    // In search mode '1' is typed as text, so none of these keys brings back the tab's order.
    const std::vector<std::pair<base::KeyEvent, bool>> search_keys = {
        {ch('1'), false},
        {key(base::KeyCode::Esc), false},
        {key(base::KeyCode::Enter), false},
    };
    const ColumnSort chosen{SortColumn::Last, true};
    for (bool search_mode : {false, true}) {
        for (const auto& [pressed, restores] : search_mode ? search_keys : command_keys) {
            App app = rows;
            app.view = ViewState{.search_mode = search_mode, .tab = 7, .scroll = 5, .sort = chosen};
            handle_key(pressed, app, 20);
            // nullopt stands for the tab's own order.
            EXPECT_EQ(app.view.sort, restores ? std::nullopt : std::optional<ColumnSort>(chosen))
                << (search_mode ? "search mode, " : "") << "code " << static_cast<int>(pressed.code) << " char "
                << static_cast<std::uint32_t>(pressed.ch);
        }
    }
}

// "<" and ">" choose the column left or right of the sorted one, "r"
// reverses, the current tab's digit brings back its own order: each leaves
// the state a header click (or a caption click) would, in command mode only.
TEST(HandleKey, SortKeysDoWhatHeaderClicksDo) {
    using enum SortColumn;
    // keys is typed one character at a time in command mode; clicks are the mouse actions that
    // must leave the same view.
    struct Case {
        const char* keys;
        std::vector<MouseAction> clicks;
    };
    // With no chosen column, > picks Sym and < picks Vpm, so Sym and Vpm sit at the two ends, with
    // Last next to Sym and DollarVol next to Vpm. An r equals clicking the sorted column again,
    // and with no chosen column it equals no click at all.
    const std::vector<Case> cases = {
        {">", {HeaderClick{Sym}}},
        {">>", {HeaderClick{Last}}},
        {"<", {HeaderClick{Vpm}}},
        {"<<", {HeaderClick{DollarVol}}},
        {">>>r", {HeaderClick{Chg}, HeaderClick{Chg}}},
        {">>rr", {HeaderClick{Last}, HeaderClick{Last}, HeaderClick{Last}}},
        {">>r>", {HeaderClick{Chg}}},  // a new column starts from its first order
        {">>>>>>>>>>>>", {HeaderClick{Vpm}}},
        {"<r<<<<<<<<<<<", {HeaderClick{Vpm}, HeaderClick{Vpm}, HeaderClick{Sym}}},
        {">>>3", {HeaderClick{Chg}, TabClick{2}}},
        {"r", {}},
    };
    const App rows = app_with_rows(100);
    // A nonzero scroll and open details make each comparison also check that sort keys reset
    // scroll and keep details exactly as a header click does.
    const ViewState start{.tab = 2, .scroll = 9, .details = "S4"};
    for (const Case& c : cases) {
        App keyed = rows;
        keyed.view = start;
        for (const char* k = c.keys; *k != '\0'; ++k)
            EXPECT_FALSE(handle_key(ch(static_cast<char32_t>(*k)), keyed, 20));
        App clicked = rows;
        clicked.view = start;
        for (const MouseAction& click : c.clicks) handle_mouse(click, clicked, 20);
        EXPECT_EQ(keyed.view, clicked.view) << c.keys;
    }
    // While searching they are text.
    App app = rows;
    // Search mode with an empty search, so the typed text is exactly "<>r".
    app.view = ViewState{.search_mode = true};
    for (char32_t k : {U'<', U'>', U'r'}) handle_key(ch(k), app, 20);
    EXPECT_EQ(app.view, (ViewState{.search_mode = true, .search = "<>r"}));
}

// The App is taken by value, so each call starts from the caller's state. The key is pressed
// `presses` times with the given page, scroll is recorded after each press, and no press may quit.
std::vector<std::uint64_t> scroll_after(App app, std::uint64_t start, const base::KeyEvent& key, int presses,
                                        std::uint64_t page) {
    app.view.scroll = start;
    std::vector<std::uint64_t> seen;
    for (int i = 0; i < presses; ++i) {
        EXPECT_FALSE(handle_key(key, app, page));
        seen.push_back(app.view.scroll);
    }
    return seen;
}

TEST(HandleKey, PagingLimits) {
    const App hundred = app_with_rows(100);
    // PageDown moves 20 and stops at 80; PageUp from 30 gives 10 and then floors at 0 instead of
    // going negative; j from 78 stops at 80.
    EXPECT_EQ(scroll_after(hundred, 0, key(base::KeyCode::PageDown), 5, 20),
              (std::vector<std::uint64_t>{20, 40, 60, 80, 80}));
    EXPECT_EQ(scroll_after(hundred, 30, key(base::KeyCode::PageUp), 2, 20), (std::vector<std::uint64_t>{10, 0}));
    EXPECT_EQ(scroll_after(hundred, 78, ch('j'), 3, 20), (std::vector<std::uint64_t>{79, 80, 80}));

    const App three = app_with_rows(3);
    // The last offset acts as row count minus page, floored at 0: three rows with a page of 20
    // give 0, so Down stays put; a page of 1 gives 2, and a page of 0 gives 3.
    EXPECT_EQ(scroll_after(three, 0, key(base::KeyCode::Down), 2, 20), (std::vector<std::uint64_t>{0, 0}));
    EXPECT_EQ(scroll_after(three, 0, key(base::KeyCode::PageDown), 2, 20), (std::vector<std::uint64_t>{0, 0}));
    EXPECT_EQ(scroll_after(three, 0, key(base::KeyCode::Down), 3, 1), (std::vector<std::uint64_t>{1, 2, 2}));
    EXPECT_EQ(scroll_after(three, 0, key(base::KeyCode::Down), 4, 0), (std::vector<std::uint64_t>{1, 2, 3, 3}));

    const App empty = app_with_rows(0);
    // With no rows, scroll 7 pulls back to 0, and PageUp with a page of UINT64_MAX still ends at 0
    // without wrapping.
    EXPECT_EQ(scroll_after(empty, 7, key(base::KeyCode::Down), 1, 20), (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(scroll_after(empty, 7, key(base::KeyCode::PageUp), 1, UINT64_MAX), (std::vector<std::uint64_t>{0}));
    // Up from UINT64_MAX, far past the last offset of 80, moves by one to UINT64_MAX - 1 without
    // being pulled back, like Up from 95 in CommandMode.
    EXPECT_EQ(scroll_after(hundred, UINT64_MAX, key(base::KeyCode::Up), 1, 20),
              (std::vector<std::uint64_t>{UINT64_MAX - 1}));
}

// The row count that bounds scrolling is taken after the tab, the search and the max_rows limit
// have all been applied.
TEST(HandleKey, RowCountFollowsTabSearchAndLimit) {
    App app = app_with_rows(100);
    // Only S1 and S10..S19 contain "S1": 11 rows, so with a page of 5 the last offset is 6.
    app.view.search = "s1";
    // The lowercase "s1" must match the uppercase symbols for the count to be 11, so matching
    // ignores case: 11 - 5 = 6 is the last offset.
    EXPECT_EQ(scroll_after(app, 0, key(base::KeyCode::PageDown), 3, 5), (std::vector<std::uint64_t>{5, 6, 6}));
    app.view.search.clear();
    app.max_rows = 30;
    // Only 30 rows count, so the last offset is 30 - 20 = 10 and the first PageDown already lands
    // there.
    EXPECT_EQ(scroll_after(app, 0, key(base::KeyCode::PageDown), 3, 20), (std::vector<std::uint64_t>{10, 10, 10}));
    app.max_rows = 1000;
    app.view.tab = 2;  // every row is a gainer, none a loser
    // On tab index 2 the last offset is 0, so one Down from 4 pulls back to 0.
    EXPECT_EQ(scroll_after(app, 4, key(base::KeyCode::Down), 1, 20), (std::vector<std::uint64_t>{0}));
}

TEST(HandleKey, SearchSessionEndToEnd) {
    App app = app_with_rows(100);
    app.view.scroll = 12;
    // '/' opens an empty search at scroll 0, 's' and 'ß' are typed, Backspace removes the two-byte
    // ß whole, '9' is typed rather than taken as a tab, and Enter keeps "s9".
    for (const base::KeyEvent& k :
         {ch('/'), ch('s'), ch(U'ß'), key(base::KeyCode::Backspace), ch('9'), key(base::KeyCode::Enter)}) {
        EXPECT_FALSE(handle_key(k, app, 20));
    }
    EXPECT_FALSE(app.view.search_mode);
    EXPECT_EQ(app.view.search, "s9");
    EXPECT_EQ(app.view.scroll, 0u);
    EXPECT_FALSE(handle_key(ch('4'), app, 20));  // the kept search still filters the new tab
    EXPECT_EQ(app.view.tab, 3u);
    EXPECT_EQ(app.view.search, "s9");
    EXPECT_FALSE(handle_key(ch('/'), app, 20));  // a new search discards the kept one
    EXPECT_TRUE(app.view.search_mode);
    EXPECT_EQ(app.view.search, "");
    // In search mode q is text and does not quit; Esc then clears the search and leaves search
    // mode, so the next q quits.
    EXPECT_FALSE(handle_key(ch('q'), app, 20));
    EXPECT_FALSE(handle_key(key(base::KeyCode::Esc), app, 20));
    EXPECT_TRUE(handle_key(ch('q'), app, 20));
}

}  // namespace

}  // namespace tv::model
