/*
 * Checks how the shell lays out and composes frames: the split into summary and table, the page
 * size for a terminal height, and the bytes compose_frame writes. Frames are composed into a
 * Screen that keeps the previous buffer, so each frame sends only the cells that differ. The tests
 * replay those bytes into a VtermScreen to read lines, colours and cursor state. A fixed clock
 * keeps the status text still, so frames change only with what a test changes in the SharedApp.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "model/app.hpp"
#include "model/handle_key.hpp"
#include "shell/frame.hpp"
#include "shell/frame_layout.hpp"
#include "shell/main_loop.hpp"
#include "support/vterm_screen.hpp"

namespace tv::shell {

namespace {

// The frames' clock, held still: the status counts time, and these frames are
// to change only with what the test changes.
const std::chrono::steady_clock::time_point fixed_time{};

// One terminal size and the two rectangles frame_regions must give for it.
struct RegionCase {
    std::uint16_t columns;
    std::uint16_t rows;
    tui::Rect summary;
    tui::Rect table;
};

TEST(FrameLayout, SummaryTakesSixRowsAndTheTableTheRest) {
    // The summary takes six rows when it can. At 4 rows it shrinks to the whole screen, and the
    // table starts at row 4 with zero height.
    const std::vector<RegionCase> cases{
        {120, 40, tui::Rect{0, 0, 120, 6}, tui::Rect{0, 6, 120, 34}},
        {80, 7, tui::Rect{0, 0, 80, 6}, tui::Rect{0, 6, 80, 1}},
        {80, 6, tui::Rect{0, 0, 80, 6}, tui::Rect{0, 6, 80, 0}},
        {80, 4, tui::Rect{0, 0, 80, 4}, tui::Rect{0, 4, 80, 0}},
        {0, 0, tui::Rect{0, 0, 0, 0}, tui::Rect{0, 0, 0, 0}},
    };
    for (const RegionCase& c : cases) {
        FrameRegions regions = frame_regions(tui::Rect{0, 0, c.columns, c.rows});
        EXPECT_EQ(regions.summary, c.summary) << c.columns << "x" << c.rows;
        EXPECT_EQ(regions.table, c.table) << c.columns << "x" << c.rows;
    }
}

TEST(VisibleRows, HeightLessTwelveRowsWithoutData) {
    // For example, 40 rows less 12 gives 28 data rows, and 50 gives 38. Heights of 12 or fewer
    // give 0 rather than a negative count.
    const std::vector<std::pair<std::uint16_t, std::uint64_t>> cases{{0, 0},  {11, 0},  {12, 0},
                                                                     {13, 1}, {40, 28}, {50, 38}};
    for (auto [rows, expected] : cases) {
        EXPECT_EQ(visible_rows_for(base::Result<tui::TerminalSize>{tui::TerminalSize{80, rows}}), expected)
            << rows << " rows";
    }
    // When the terminal size cannot be read, the page falls back to 20 rows.
    EXPECT_EQ(visible_rows_for(base::Result<tui::TerminalSize>{base::Error{"no terminal"}}), 20u);
}

// The page size the loop hands to the keys is the number of data rows the
// table draws: paged to the end of a 100-row list, the last row sits on the
// bottom data line, just above the key help, at every height.
TEST(VisibleRows, PagingToTheEndShowsTheLastRowOnTheBottomLine) {
    model::SharedApp shared{{}, model::App::create(100)};
    std::vector<model::SymbolRow> rows(100);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].sym = "S" + std::to_string(1000 + i);
        rows[i].last = 1;  // untraded rows are not listed
    }
    model::apply_snapshot(shared.app, std::move(rows));
    shared.app.view.tab = 7;  // every row, by symbol: S1000 first, S1099 last

    // Heights from 0 upward cover the ones too short for any data row as well as the tall ones.
    for (std::uint16_t height = 0; height <= 60; ++height) {
        const tui::TerminalSize size{80, height};
        const std::uint64_t page = visible_rows_for(base::Result<tui::TerminalSize>{size});
        shared.app.view.scroll = 0;
        // 101 presses are more than any page size of 1 or more needs to reach the end of 100 rows,
        // so the scroll rests wherever paging stops it.
        for (int press = 0; press < 101; ++press)
            model::handle_key(base::KeyEvent::key(base::KeyCode::PageDown), shared.app, page);

        Screen screen = Screen::blank(size);
        std::string bytes;
        compose_frame(screen, size, shared, false, bytes, fixed_time);
        // The emulator gets at least one row, since height 0 is also tested.
        test_support::VtermScreen vt(80, std::max<std::uint16_t>(height, 1));
        vt.write(bytes);
        std::vector<std::uint16_t> data_lines;
        for (std::uint16_t y = 0; y < height; ++y) {
            // Only listed rows show the border followed by a symbol starting with S1, so this
            // finds exactly the data lines.
            if (vt.line(y).find("│ S1") != std::string::npos) data_lines.push_back(y);
        }
        // At every height the table draws exactly the page that the keys were given, so paging and
        // drawing agree.
        ASSERT_EQ(data_lines.size(), page) << height << " rows";
        if (page == 0) continue;
        // The data lines run from below the header to just above the footer.
        EXPECT_EQ(data_lines.front(), 10) << height << " rows";
        // For example, at 40 rows the 28 data lines run from row 10 to row 37, leaving the last
        // two rows below them.
        EXPECT_EQ(data_lines.back(), height - 3) << height << " rows";
        EXPECT_NE(vt.line(height - 3).find("S1099"), std::string::npos) << height << " rows: " << vt.line(height - 3);
    }
}

// Frames composed without a terminal, replayed into an emulated one.
class FrameTest : public ::testing::Test {
protected:
    // Composes into the fixture's Screen, so each call diffs against the frame before it.
    std::string frame(tui::TerminalSize size) {
        std::string out;
        compose_frame(screen, size, shared, false, out, fixed_time);
        return out;
    }

    model::SharedApp shared{{}, model::App::create(50)};
    // The Screen starts blank at 80x24, so a first frame at that size needs no clear, while any
    // other size does.
    Screen screen = Screen::blank(tui::TerminalSize{80, 24});
};

TEST_F(FrameTest, FirstFrameDrawsBothBoxesAndHidesTheCursor) {
    std::string bytes = frame(tui::TerminalSize{80, 24});
    // \x1b[2J erases the display. It is sent only when the size differs from the Screen's.
    EXPECT_NE(bytes.rfind("\x1b[2J", 0), 0u) << "same size: no clear";
    // \x1b[?25l hides the cursor and closes every frame.
    EXPECT_TRUE(bytes.ends_with("\x1b[?25l"));

    test_support::VtermScreen vt(80, 24);
    vt.write(bytes);
    EXPECT_EQ(vt.line(0).rfind("┌ Korvelle Scanner ", 0), 0u) << vt.line(0);
    EXPECT_TRUE(vt.line(1).find("Disconnected") != std::string::npos) << vt.line(1);
    // The two corners plus 78 horizontal lines fill the 80 columns, closing the six-row summary
    // box at row 5.
    EXPECT_EQ(vt.line(5), "└──────────────────────────────────────────────────────────────────────────────┘");
    EXPECT_EQ(vt.line(6).rfind("┌", 0), 0u);
    EXPECT_EQ(vt.line(23).rfind("└", 0), 0u);
    EXPECT_FALSE(vt.cursor_visible());
    // The mutex is free again once the frame is composed.
    EXPECT_TRUE(shared.mutex.try_lock());
    shared.mutex.unlock();
}

TEST_F(FrameTest, UnchangedStateSendsNoCellText) {
    std::string first = frame(tui::TerminalSize{80, 24});
    // The second frame diffs against the first, and the third shows that idle output stays the
    // same.
    std::string second = frame(tui::TerminalSize{80, 24});
    std::string third = frame(tui::TerminalSize{80, 24});
    EXPECT_EQ(second, third);
    EXPECT_TRUE(second.ends_with("\x1b[?25l"));
    // An idle frame holds only the closing sequences, well under 16 bytes.
    EXPECT_LT(second.size(), 16u) << "idle frame: " << testing::PrintToString(second);

    test_support::VtermScreen vt(80, 24);
    vt.write(first);
    std::vector<std::string> shown = vt.lines();
    vt.write(second);
    EXPECT_EQ(vt.lines(), shown);
}

TEST_F(FrameTest, StateChangeRewritesOnlyWhatDiffers) {
    test_support::VtermScreen vt(80, 24);
    vt.write(frame(tui::TerminalSize{80, 24}));
    // feed_opened changes only the status line, so only those cells should be resent.
    model::feed_opened(shared.app.feed, {});
    std::string bytes = frame(tui::TerminalSize{80, 24});
    EXPECT_EQ(bytes.find("Korvelle"), std::string::npos) << "the unchanged title is not resent";
    vt.write(bytes);
    EXPECT_TRUE(vt.line(1).find("Connected") != std::string::npos) << vt.line(1);
    EXPECT_EQ(vt.line(1).find("Disconnected"), std::string::npos) << vt.line(1);

    // The same frame drawn from scratch looks the same.
    Screen fresh = Screen::blank(tui::TerminalSize{80, 24});
    std::string full;
    compose_frame(fresh, tui::TerminalSize{80, 24}, shared, false, full, fixed_time);
    test_support::VtermScreen reference(80, 24);
    reference.write(full);
    EXPECT_EQ(vt.lines(), reference.lines());
}

TEST_F(FrameTest, ResizeClearsAndRedrawsEverythingAtTheNewSize) {
    test_support::VtermScreen vt(80, 24);
    vt.write(frame(tui::TerminalSize{80, 24}));
    std::string bytes = frame(tui::TerminalSize{100, 30});
    // A new size starts with a clear, and the Screen takes on the size so that the next diff is
    // against it.
    EXPECT_EQ(bytes.rfind("\x1b[2J", 0), 0u);
    EXPECT_NE(bytes.find("Korvelle"), std::string::npos) << "every non-blank cell is rewritten";
    EXPECT_EQ(screen.size, (tui::TerminalSize{100, 30}));
    EXPECT_EQ(screen.previous.area(), (tui::Rect{0, 0, 100, 30}));

    vt.resize(100, 30);
    vt.write(bytes);
    EXPECT_TRUE(vt.line(0).ends_with("┐")) << vt.line(0);
    // The top-right corner must be the last thing on the line at 100 columns, not left where it
    // sat at 80.
    EXPECT_EQ(vt.line(0).find("┐"), vt.line(0).size() - std::string{"┐"}.size());
    EXPECT_EQ(vt.line(29).rfind("└", 0), 0u) << vt.line(29);
    EXPECT_TRUE(vt.line(29).ends_with("┘")) << vt.line(29);

    // The next frame at the same size is idle again.
    EXPECT_EQ(frame(tui::TerminalSize{100, 30}).find("\x1b[2J"), std::string::npos);
}

TEST_F(FrameTest, ShortTerminalShowsOnlyTheSummaryBox) {
    // At 4 rows the summary box shrinks to the whole screen and the table gets no rows.
    std::string bytes = frame(tui::TerminalSize{40, 4});
    test_support::VtermScreen vt(40, 4);
    vt.write(bytes);
    EXPECT_EQ(vt.line(0).rfind("┌ Korvelle Scanner ", 0), 0u) << vt.line(0);
    EXPECT_EQ(vt.line(3).rfind("└", 0), 0u) << vt.line(3);
    EXPECT_TRUE(vt.line(3).ends_with("┘")) << vt.line(3);
}

// The status line shows the feed's condition as of the frame's time: the
// frame redraws as the words change with the clock alone, and writes nothing
// while they stay the same.
TEST_F(FrameTest, StatusLineShowsTheFeedsConditionAtTheFramesTime) {
    using namespace std::chrono_literals;
    // A default time point serves as the origin; each step's time is an offset from it.
    const model::TimePoint start{};
    test_support::VtermScreen vt(80, 24);
    struct Step {
        std::chrono::steady_clock::duration at;
        std::function<void(model::FeedStatus&, model::TimePoint)> change;
        const char* status;  // how line 1 starts
        tui::Color dot;
    };
    // Makes a step that ends the current attempt with those words and a 5-second wait before the
    // next try.
    auto fail = [](const char* words) {
        return
            [words](model::FeedStatus& feed, model::TimePoint now) { model::feed_attempt_ended(feed, words, 5s, now); };
    };
    // For example, after the failure at 2 s with a 5 s wait, at 5.5 s the retry is 1.5 s away and
    // shows as 2 s. At 9 s the attempt begun at 7 s has been connecting 2 s. At 40 s, 30 s after
    // opening with no rows, the dot turns yellow. The rows at 41 s turn it green again.
    const Step steps[] = {
        {0s, model::feed_attempt_begun, "│● Disconnected 0 s  │", tui::colors::Red},
        {2s, fail("connection refused"), "│● Disconnected 2 s · connection refused · next try in 5 s  │",
         tui::colors::Red},
        {5s + 500ms, {}, "│● Disconnected 5 s · connection refused · next try in 2 s  │", tui::colors::Red},
        {7s, model::feed_attempt_begun, "│● Disconnected 7 s  │", tui::colors::Red},
        {9s, {}, "│● Disconnected 9 s · connecting 2 s  │", tui::colors::Red},
        {10s, model::feed_opened, "│● Connected  │", tui::colors::Green},
        {40s, {}, "│● Connected (quiet 30 s)  │", tui::colors::Yellow},
        {41s, model::feed_rows_applied, "│● Connected  │", tui::colors::Green},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.status);
        // Steps without a change check that the clock alone moves the words.
        if (step.change) step.change(shared.app.feed, start + step.at);
        std::string out;
        compose_frame(screen, tui::TerminalSize{80, 24}, shared, false, out, start + step.at);
        vt.write(out);
        EXPECT_TRUE(vt.line(1).starts_with(step.status)) << vt.line(1);
        // Cell (1, 1) holds the status dot, whose colour follows the feed's condition.
        EXPECT_EQ(vt.cell(1, 1).fg, step.dot);
    }
    std::string idle;
    compose_frame(screen, tui::TerminalSize{80, 24}, shared, false, idle, start + 41s + 999ms);
    // At 41.999 s the words still read as they did at 41 s, so only the closing sequences are
    // written.
    EXPECT_EQ(idle, "\x1b[0m\x1b[?25l") << "nothing shown changed";
}

// A frame is composed only when something it is drawn from changed. One cell
// of the buffer that stands for the screen is blotted out before the frame:
// a composed frame writes it again, a frame left out sends the closing
// sequences alone.
TEST(FrameInputsTest, ComposesOnlyWhenWhatItShowsMayHaveChanged) {
    const std::string closing = "\x1b[0m\x1b[?25l";
    struct Case {
        const char* what;
        std::function<void(model::App&)> change;
        bool no_color = false;
        bool composes = true;
    };
    const model::SymbolRow row{.sym = "AB", .last = 2, .hod = 2};
    // Each case changes one input. Turning colours off changes the output even though nothing in
    // the app changes.
    const Case cases[] = {
        {"nothing", [](model::App&) {}, false, false},
        {"a key that changes nothing",
         [](model::App& app) { model::handle_key(base::KeyEvent::key(base::KeyCode::F), app, 20); }, false, false},
        {"an update", [&](model::App& app) { model::apply_update(app, {row}); }},
        {"a snapshot", [&](model::App& app) { model::apply_snapshot(app, {row}); }},
        {"connected", [](model::App& app) { model::feed_opened(app.feed, {}); }},
        {"tab", [](model::App& app) { app.view.tab = 3; }},
        {"scroll", [](model::App& app) { app.view.scroll = 1; }},
        {"search", [](model::App& app) { app.view.search = "A"; }},
        {"search mode", [](model::App& app) { app.view.search_mode = true; }},
        {"a row's details", [](model::App& app) { app.view.details = "XY"; }},
        {"colours off", [](model::App&) {}, true},
    };
    for (const Case& c : cases) {
        model::SharedApp shared{{}, model::App::create(50)};
        // Every case starts from the same record of one row, XY.
        model::apply_snapshot(shared.app, {model::SymbolRow{.sym = "XY", .last = 1, .hod = 1}});
        Screen screen = Screen::blank(tui::TerminalSize{80, 24});
        std::string out;
        compose_frame(screen, tui::TerminalSize{80, 24}, shared, false, out, fixed_time);
        // After a first full frame, one cell of the previous buffer is blotted out. A recomposed
        // frame sees it differ from the drawn corner and rewrites it; a skipped frame leaves it.
        screen.previous.at(0, 0).symbol = "#";

        c.change(shared.app);
        out.clear();
        compose_frame(screen, tui::TerminalSize{80, 24}, shared, c.no_color, out, fixed_time);
        if (c.composes) {
            // Finding the top-left corner shows that the blotted cell at (0, 0) was written again.
            EXPECT_NE(out.find("┌"), std::string::npos) << c.what << ": " << testing::PrintToString(out);
        } else {
            EXPECT_EQ(out, closing) << c.what;
            EXPECT_EQ(screen.previous.at(0, 0).symbol, "#") << c.what;
        }
    }
}

}  // namespace

}  // namespace tv::shell
