// The mouse as a user works it: reports as the terminal sends them (SGR
// encoding) go through the input decoder and the handler the main loop calls,
// and the next frame shows what they did.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/app.hpp"
#include "model/tabs.hpp"
#include "shell/frame.hpp"
#include "shell/main_loop.hpp"
#include "shell/mouse_actions.hpp"
#include "support/buffer_testing.hpp"
#include "support/view_state_printing.hpp"
#include "tui/input/input_decoder.hpp"
#include "tui/width.hpp"

namespace tv::shell {

namespace {

// The frames' clock, held still: the status counts time, and these frames are
// to change only with what the test changes.
const std::chrono::steady_clock::time_point mouse_frame_time{};

// A frame with three data rows: the table's box from row 6, its tab bar on
// row 7, the header on row 9, data rows 10 to 12, the key help on row 13.
constexpr tui::TerminalSize size{89, 15};
constexpr std::uint16_t tab_bar_row = 7;
constexpr std::uint64_t all_tab = 7;

// Reports for the 0-based cell (column, row); SGR counts from 1.
std::string report(int code, int column, int row, char end = 'M') {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + end;
}
std::string click(int column, int row) { return report(0, column, row) + report(0, column, row, 'm'); }
std::string wheel_down(int column, int row) { return report(65, column, row); }
std::string wheel_up(int column, int row) { return report(64, column, row); }

// Ten rows listed by "8:All" as S0 to S9; S1 has every member the details
// show, S0 none of the optional ones.
model::SharedApp& ten_rows(model::SharedApp& shared) {
    std::vector<model::SymbolRow> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back({.sym = "S" + std::to_string(i), .last = 10.0 + i, .vol = 1000 * (i + 1), .hod = 10.0 + i});
    }
    rows[1].name = "Sun One Holdings";
    rows[1].sector = "Energy";
    rows[1].float_ = 123456789;
    rows[1].mcap = 2.5e9;
    rows[1].tc = 4321;
    model::apply_snapshot(shared.app, std::move(rows));
    shared.app.view = model::ViewState{.tab = all_tab};
    return shared;
}

class MouseTest : public ::testing::Test {
protected:
    // Each report through the decoder, then to the handler, as the main loop
    // does: a frame of size `at` drawn before each, unless `drawing` is false,
    // when the reports act on the frame last drawn.
    void send(std::string_view bytes, bool drawing = true) {
        while (!bytes.empty()) {
            tui::DecodeStep step = tui::decode_input(bytes, false);
            ASSERT_GT(step.consumed, 0u);
            bytes.remove_prefix(step.consumed);
            ASSERT_TRUE(step.event.has_value());
            const auto* mouse = std::get_if<tui::MouseEvent>(&*step.event);
            ASSERT_NE(mouse, nullptr);
            if (drawing) frame();
            handle_mouse_event(*mouse, screen.clicks, shared.app,
                               visible_rows_for(base::Result<tui::TerminalSize>{at}));
        }
    }

    // The frame drawn now.
    const tui::Buffer& frame() {
        std::string out;
        compose_frame(screen, at, shared, false, out, mouse_frame_time);
        return screen.previous;
    }

    // Lines `first` up to, not including, `end` of the frame drawn now.
    std::vector<std::string> lines(std::uint16_t first, std::uint16_t end) {
        const tui::Buffer& drawn = frame();
        std::vector<std::string> out;
        for (std::uint16_t y = first; y < end; ++y) out.push_back(drawn.line_text(y));
        return out;
    }

    model::SharedApp shared{{}, model::App::create(50)};
    Screen screen = Screen::blank(size);
    tui::TerminalSize at = size;  // of the frame the user sees
};

TEST_F(MouseTest, WheelAndClicksChangeTheTableAsTheFrameShows) {
    const std::vector<std::string> row_lines = {
        "│ S0        10.00        -       1K       -        -    10.00       0       $0       0  │",
        "│ S1        11.00        -       2K       -        -    11.00       0       $0       0  │",
        "│ S2        12.00        -       3K       -        -    12.00       0       $0       0  │",
        "│ S3        13.00        -       4K       -        -    13.00       0       $0       0  │",
        "│ S4        14.00        -       5K       -        -    14.00       0       $0       0  │",
        "│ S5        15.00        -       6K       -        -    15.00       0       $0       0  │",
        "│ S6        16.00        -       7K       -        -    16.00       0       $0       0  │",
        "│ S7        17.00        -       8K       -        -    17.00       0       $0       0  │",
        "│ S8        18.00        -       9K       -        -    18.00       0       $0       0  │",
        "│ S9        19.00        -      10K       -        -    19.00       0       $0       0  │",
    };
    auto rows_from = [&](std::size_t first) {
        return std::vector<std::string>(row_lines.begin() + first, row_lines.begin() + first + 3);
    };
    const std::string help_line =
        "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  {}               │";
    auto help = [&](const char* position) {
        std::string line = help_line;
        return line.replace(line.find("{}"), 2, position);
    };
    const std::string s1_details =
        "│S1  Sun One Holdings  Energy  Float 123.5M  Mkt cap $2.5B  Trades 4K  1/10             │";
    const std::string s0_details =
        "│S0  -  -  Float -  Mkt cap -  Trades 0  1/10                                           │";

    struct Case {
        const char* what;
        std::string reports;
        std::size_t first_row;    // of the list, on the first data line
        std::string bottom_line;  // below the data rows
    };
    const std::string on_s0 = click(20, 10);
    const std::string on_s1 = click(20, 11);
    const std::string down = wheel_down(40, 11);
    const std::string up = wheel_up(40, 11);
    const std::vector<Case> cases = {
        {"nothing", "", 0, help("1/10")},
        {"a notch down scrolls three rows", down, 3, help("4/10")},
        {"the wheel stops where the last row fills the page", down + down + down, 7, help("8/10")},
        {"up again, and no further than the top", down + down + up, 3, help("4/10")},
        {"up no further than the top", down + up + up, 0, help("1/10")},
        {"the wheel scrolls the table wherever it points", wheel_down(3, 2), 3, help("4/10")},
        {"a click on a row shows its details", on_s1, 0, s1_details},
        {"absent members read as -", on_s0, 0, s0_details},
        {"another row's click replaces them", on_s1 + on_s0, 0, s0_details},
        {"a click on the border closes them", on_s1 + click(0, 11), 0, help("1/10")},
        {"so does one between two headers", on_s1 + click(8, 9), 0, help("1/10")},
        {"and on the key help line", on_s1 + click(20, 13), 0, help("1/10")},
        {"and on the summary", on_s1 + click(20, 2), 0, help("1/10")},
        {"a notch closes them, even with nothing to scroll", on_s1 + up, 0, help("1/10")},
        {"the row under a click is the one on screen", down + click(20, 12), 3,
         "│S5  -  -  Float -  Mkt cap -  Trades 0  4/10                                           │"},
        {"motion, drags, releases, other buttons and the sideways wheel do nothing",
         report(35, 20, 11) + report(32, 20, 11) + report(0, 20, 11, 'm') + report(1, 20, 11) + report(2, 20, 11) +
             report(66, 20, 11) + report(67, 20, 11),
         0, help("1/10")},
        {"nor do they close the details", on_s1 + report(35, 20, 10) + report(32, 20, 12) + report(2, 20, 10), 0,
         s1_details},
    };
    for (const Case& c : cases) {
        ten_rows(shared);
        send(c.reports);
        std::vector<std::string> expected = rows_from(c.first_row);
        expected.push_back(c.bottom_line);
        EXPECT_TRUE(test_support::shows_lines(lines(10, 14), expected)) << c.what;
    }
}

// Between a frame and a click the feed may rank the rows anew or widen the
// symbol column: the click acts on what that frame showed under it.
TEST_F(MouseTest, AClickActsOnTheFrameDrawnBeforeIt) {
    // "1:Volume" draws S9, S8 and S7 on lines 10 to 12; then S0 takes the top.
    ten_rows(shared).app.view.tab = 0;
    frame();
    model::apply_update(shared.app, {{.sym = "S0", .last = 10.0, .vol = 1'000'000, .hod = 10.0}});
    send(click(20, 10), false);
    EXPECT_EQ(shared.app.view.details, "S9");
    EXPECT_TRUE(test_support::shows_lines(
        lines(10, 12), {"│ S0        10.00        -     1.0M       -        -    10.00       0       $0       0  │",
                        "│ S9        19.00        -      10K       -        -    19.00       0       $0       0  │"}));

    // The header "Last" starts at column 9 until a longer symbol widens the
    // symbol column over it.
    ten_rows(shared);
    frame();
    model::apply_update(shared.app, {{.sym = "LONGER12", .last = 1.0, .vol = 1, .hod = 1.0}});
    send(click(9, 9), false);
    EXPECT_EQ(shared.app.view.sort, model::first_click_sort(model::SortColumn::Last));
}

// Each caption, at its first and its last cell, switches to its tab from the
// top and closes the details; the space before it switches nothing.
TEST_F(MouseTest, ClickOnATabCaptionSwitchesToThatTab) {
    const std::string bar = (ten_rows(shared), frame().line_text(tab_bar_row));
    for (std::size_t tab = 0; tab < model::TABS.size(); ++tab) {
        const std::string caption = "[" + std::string(model::TABS[tab].label) + "]";
        const std::size_t at = bar.find(caption);
        ASSERT_NE(at, std::string::npos) << caption;
        const int first = static_cast<int>(tui::text_width(std::string_view(bar).substr(0, at)));
        const int last = first + static_cast<int>(caption.size()) - 1;
        for (int column : {first, last}) {
            ten_rows(shared);
            send(wheel_down(40, 11) + click(20, 11));
            send(click(column, tab_bar_row));
            EXPECT_EQ(shared.app.view, (model::ViewState{.tab = tab})) << caption << " at column " << column;
            std::vector<test_support::StyledRun> runs = test_support::style_runs(frame(), tab_bar_row);
            auto current = std::find_if(runs.begin(), runs.end(), [](const test_support::StyledRun& run) {
                return run.bg == tui::colors::White;
            });
            ASSERT_NE(current, runs.end()) << caption;
            EXPECT_EQ(current->text, caption);
        }
        ten_rows(shared);
        send(wheel_down(40, 11) + click(20, 11));
        send(click(first - 1, tab_bar_row));
        EXPECT_EQ(shared.app.view, (model::ViewState{.tab = all_tab, .scroll = 3})) << "left of " << caption;
    }
}

// Frames with six data rows, 10 to 15, below the header on row 9.
constexpr tui::TerminalSize tall{89, 18};
constexpr tui::TerminalSize narrow{80, 18};

// Six rows on "8:All", stored F first and A last. Last ties C with D and E
// with F, Chg% ties A with C and leaves B, E and F without a value, Vol ties
// E with F.
model::SharedApp& six_rows(model::SharedApp& shared) {
    auto row = [](const char* sym, double last, std::optional<double> chg, std::int64_t vol, double dvol) {
        return model::SymbolRow{.sym = sym, .last = last, .chg = chg, .vol = vol, .hod = last, .dvol = dvol};
    };
    model::apply_snapshot(shared.app, {
                                          row("F", 5, std::nullopt, 700, 4e3),
                                          row("E", 5, std::nullopt, 700, 2e3),
                                          row("D", 20, -1.0, 950, 5e3),
                                          row("C", 20, 2.0, 900, 1e3),
                                          row("B", 30, std::nullopt, 100, 6e3),
                                          row("A", 10, 2.0, 500, 3e3),
                                      });
    shared.app.view = model::ViewState{.tab = all_tab};
    return shared;
}

// A click on a header sorts by its column, from either end of the header; a
// second reverses; a tab's caption brings back its own order. Absent values
// go last either way; ties keep the tab's order, then the symbol's. The row
// whose details show stays marked where the order moves it, and no row is
// marked once it has left the page.
TEST_F(MouseTest, HeaderClicksSortAndTheDetailedRowStaysMarked) {
    constexpr std::uint16_t header_row = 9;
    // A click on the first or last cell of a column's header, where the
    // frame of `frame_size` draws its exact text.
    const auto header_click = [&](std::string_view word, bool last = false, tui::TerminalSize frame_size = tall) {
        const std::vector<std::string> headers = {" Sym   ", " Last   ", " Chg%   ", " Vol    ", " $Vol   "};
        const std::string header = *std::find_if(headers.begin(), headers.end(), [&](const std::string& text) {
            return text.find(" " + std::string(word) + " ") == 0;
        });
        at = frame_size;
        const std::string line = (six_rows(shared), frame().line_text(header_row));
        const std::size_t found = line.find(header);
        EXPECT_NE(found, std::string::npos) << word;
        const auto first = static_cast<int>(tui::text_width(std::string_view(line).substr(0, found)));
        return click(last ? first + static_cast<int>(header.size()) - 1 : first, header_row);
    };
    const std::string tab_1 = click(2, tab_bar_row);
    const std::string on_8 = click(static_cast<int>(std::string("[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] "
                                                                "[5:Active] [6:HOD] [7:Vol/Min] [")
                                                        .size()),
                                   tab_bar_row);

    struct Case {
        const char* what;
        std::string reports;
        std::string order;   // the symbols of the data lines, top to bottom
        std::string marked;  // the header words with a mark
        int reversed_line;   // the data line drawn in reverse video, or -1
        tui::TerminalSize frame_size = tall;
    };
    const std::vector<Case> cases = {
        {"the tab's own order", "", "ABCDEF", "", -1},
        {"Last at its first cell, largest first, ties by symbol", header_click("Last"), "BCDAEF", "Last▼", -1},
        {"at its last cell", header_click("Last", true), "BCDAEF", "Last▼", -1},
        {"again, smallest first, ties still by symbol", header_click("Last") + header_click("Last", true), "EFACDB",
         "Last▲", -1},
        {"ties in the tab's order, absent values last", tab_1 + header_click("Chg%"), "CADEFB", "Chg%▼", -1},
        {"smallest first, absent values still last", tab_1 + header_click("Chg%", true) + header_click("Chg%"),
         "DCAEFB", "Chg%▲", -1},
        {"the symbol A first", tab_1 + header_click("Sym", true), "ABCDEF", "Sym▲", -1},
        {"and Z first", tab_1 + header_click("Sym") + header_click("Sym", true), "FEDCBA", "Sym▼", -1},
        {"another column starts largest first", header_click("Last") + header_click("Vol"), "DCEFAB", "Vol▼", -1},
        {"a click on another tab gives its own order", header_click("Last") + tab_1, "DCFEAB", "", -1},
        {"so does one on the current tab", tab_1 + header_click("Last") + tab_1, "DCFEAB", "", -1},
        {"the clicked row is marked", click(20, 12), "ABCDEF", "", 2},
        {"and the mark moves with it", click(20, 12) + header_click("Last"), "BCDAEF", "Last▼", 1},
        {"as it does when the header is clicked first", header_click("Last") + click(20, 14), "BCDAEF", "Last▼", 4},
        {"no mark once the row has left the page",
         click(20, 10) + click(20, 12) + click(20, 10) + header_click("Last", false, {89, 15}),
         "BCD",
         "Last▼",
         -1,
         {89, 15}},
        {"80 columns, every column drawn: $Vol sorts from its last cell", header_click("$Vol", true, narrow), "BDFAEC",
         "$Vol▼", -1, narrow},
    };
    for (const Case& c : cases) {
        at = c.frame_size;
        six_rows(shared);
        send(c.reports);
        const tui::Buffer& drawn = frame();
        std::string order;
        std::string marked;
        int reversed_line = -1;
        const std::string header = drawn.line_text(header_row);
        for (std::string_view mark : {"▲", "▼"}) {
            if (const std::size_t at_mark = header.find(mark); at_mark != std::string::npos) {
                const std::size_t word = header.rfind(' ', at_mark) + 1;
                marked += header.substr(word, at_mark + mark.size() - word);
            }
        }
        for (std::uint16_t line = 0; header_row + 1 + line < c.frame_size.rows - 2; ++line) {
            const auto y = static_cast<std::uint16_t>(header_row + 1 + line);
            const std::string text = drawn.line_text(y);
            const std::size_t sym = std::string("│ ").size();
            if (text.size() > sym && text[sym] != ' ') order += text[sym];
            if ((drawn.at(40, y).attrs & tui::Reversed) != 0) {
                EXPECT_EQ(reversed_line, -1) << c.what << ": a second marked line";
                reversed_line = line;
            }
        }
        EXPECT_EQ(order, c.order) << c.what;
        EXPECT_EQ(marked, c.marked) << c.what;
        EXPECT_EQ(reversed_line, c.reversed_line) << c.what;
    }
}

}  // namespace

}  // namespace tv::shell
