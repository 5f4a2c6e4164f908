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
#include "tui/input_decoder.hpp"
#include "tui/width.hpp"

namespace tv::shell {

namespace {

// The frames' clock, held still: the status counts time, and these frames are
// to change only with what the test changes.
const std::chrono::steady_clock::time_point fixed_time{};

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
    // does with the frame of `size` on screen.
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            tui::DecodeStep step = tui::decode_input(bytes, false);
            ASSERT_GT(step.consumed, 0u);
            bytes.remove_prefix(step.consumed);
            ASSERT_TRUE(step.event.has_value());
            const auto* mouse = std::get_if<tui::MouseEvent>(&*step.event);
            ASSERT_NE(mouse, nullptr);
            handle_mouse_event(*mouse, shared.app, size, visible_rows_for(base::Result<tui::TerminalSize>{size}));
        }
    }

    // The frame drawn now.
    const tui::Buffer& frame() {
        std::string out;
        compose_frame(screen, size, shared, false, out, fixed_time);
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
        {"so does one on the header", on_s1 + click(20, 9), 0, help("1/10")},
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

}  // namespace

}  // namespace tv::shell
