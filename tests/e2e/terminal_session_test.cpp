// The real program in a pseudo-terminal: taking over the screen, drawing,
// quitting, resizing, signals and failures, read back through libvterm.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "client_terminal.hpp"
#include "support/pty_session.hpp"
#include "support/temp_dir.hpp"

namespace tv::shell {

namespace {

using namespace std::chrono_literals;

// Nothing listens on port 1, so the feed stays disconnected and quiet.
constexpr std::string_view enter_sequence =
    "\x1b[?1049h\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1015h\x1b[?1006h\x1b[?2004h";
constexpr std::string_view paste_off = "\x1b[?2004l";
constexpr std::string_view leave_screen = "\x1b[?1049l";
constexpr std::string_view mouse_off = "\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view hide_cursor = "\x1b[?25l";

test_support::PtyOptions tickvane_options(std::uint16_t columns, std::uint16_t rows) {
    test_support::PtyOptions options;
    options.program = client_program();
    options.args = {"--url", closed_url};
    options.env = {"TERM=xterm-256color"};
    options.unset_env = {"NO_COLOR"};
    options.columns = columns;
    options.rows = rows;
    return options;
}

bool both_boxes_drawn(const test_support::PtySession& s) {
    return s.line(0).starts_with("┌ Korvelle Scanner ") && s.line(6).starts_with("┌") &&
           s.line(static_cast<std::uint16_t>(s.rows() - 1)).starts_with("└") &&
           s.line(static_cast<std::uint16_t>(s.rows() - 1)).ends_with("┘");
}

std::size_t count(std::string_view text, std::string_view piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// Echo and line editing are what a shell's user needs back.
void expect_cooked(const test_support::PtySession& session) {
    std::optional<termios> settings = session.line_settings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_TRUE(settings->c_lflag & ECHO);
    EXPECT_TRUE(settings->c_lflag & ICANON);
    EXPECT_TRUE(settings->c_lflag & ISIG);
}

void expect_screen_restored(const test_support::PtySession& session) {
    EXPECT_FALSE(session.screen().alt_screen());
    EXPECT_TRUE(session.screen().cursor_visible());
    EXPECT_EQ(session.screen().mouse_mode(), 0);
    expect_cooked(session);
}

class TickvaneSession : public ::testing::Test {
protected:
    void start(std::uint16_t columns = 80, std::uint16_t rows = 24) { start(tickvane_options(columns, rows)); }

    void start(const test_support::PtyOptions& options) {
        session = std::make_unique<test_support::PtySession>(options);
        ASSERT_TRUE(session->started()) << session->start_error();
        ASSERT_TRUE(session->wait_until(both_boxes_drawn, start_limit)) << screen_dump();
    }

    std::string screen_dump() const {
        std::string out = "\n";
        for (const std::string& line : session->lines()) out += "|" + line + "\n";
        return out;
    }

    std::unique_ptr<test_support::PtySession> session;
};

TEST_F(TickvaneSession, TakesOverTheTerminalAndDrawsBothBoxes) {
    start();
    EXPECT_TRUE(session->output().starts_with(enter_sequence));
    EXPECT_TRUE(session->screen().alt_screen());
    EXPECT_FALSE(session->screen().cursor_visible());
    EXPECT_NE(session->screen().mouse_mode(), 0);
    EXPECT_NE(session->line(1).find("Disconnected"), std::string::npos) << screen_dump();
    EXPECT_NE(session->line(22).find("q:quit"), std::string::npos) << screen_dump();

    std::optional<termios> settings = session->line_settings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_FALSE(settings->c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_FALSE(settings->c_iflag & (IXON | ICRNL));
    EXPECT_FALSE(settings->c_oflag & OPOST);
    EXPECT_EQ(settings->c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

TEST_F(TickvaneSession, QuitKeysRestoreTheTerminalInOrderAndExitZero) {
    for (std::string_view key : {std::string_view{"q"}, std::string_view{"\x03"}}) {
        SCOPED_TRACE(testing::PrintToString(std::string{key}));
        start();
        std::size_t before = session->output().size();
        ASSERT_TRUE(session->send(key));
        std::optional<test_support::PtyExit> ended = session->wait_exit(exit_limit);
        ASSERT_TRUE(ended.has_value()) << "still running";
        EXPECT_EQ(*ended, (test_support::PtyExit{false, 0}));

        // Frames may still come before the key is read; the quit sequence follows the last one.
        std::string tail = session->output().substr(before);
        std::size_t last_frame = tail.rfind(hide_cursor);
        std::string quit = last_frame == std::string::npos ? tail : tail.substr(last_frame + hide_cursor.size());
        EXPECT_EQ(quit, std::string{paste_off} + std::string{leave_screen} + std::string{mouse_off} +
                            std::string{show_cursor});
        expect_screen_restored(*session);
    }
}

TEST_F(TickvaneSession, OtherKeysAndMouseMotionDoNotQuitOrStop) {
    start();
    // Ctrl+S, Ctrl+Z and Ctrl+\ arrive as keys: no flow stop, no suspend, no SIGQUIT.
    ASSERT_TRUE(session->send("x\x1b[<35;10;5M\x13\x1a\x1c"));
    session->pump_for(300ms);
    EXPECT_FALSE(session->wait_exit(0ms).has_value());
    EXPECT_TRUE(session->screen().alt_screen());
    ASSERT_TRUE(session->send("q"));
    EXPECT_EQ(session->wait_exit(exit_limit), (test_support::PtyExit{false, 0}));
}

// The tab bar's text ends with `end`, blanks before the border left out: the
// captions shrink to leave the search its room, not always to the last column.
bool tab_bar_text_ends_with(const test_support::PtySession& s, std::uint16_t row, std::string_view end) {
    std::string line = s.line(row);
    if (line.ends_with("│")) line.resize(line.size() - std::string_view("│").size());
    line.erase(line.find_last_not_of(' ') + 1);
    return line.ends_with(end);
}

TEST_F(TickvaneSession, SearchModeShowsAtEightyColumns) {
    start(80, 24);
    constexpr std::uint16_t tab_bar_row = 7;
    ASSERT_TRUE(session->send("/"));
    EXPECT_TRUE(session->wait_until(
        [](const test_support::PtySession& s) { return tab_bar_text_ends_with(s, tab_bar_row, "  Search: _"); },
        start_limit))
        << screen_dump();
    // In search mode "q" is text, and the screen says so.
    ASSERT_TRUE(session->send("q"));
    EXPECT_TRUE(session->wait_until(
        [](const test_support::PtySession& s) { return tab_bar_text_ends_with(s, tab_bar_row, "  Search: q_"); },
        start_limit))
        << screen_dump();
    EXPECT_FALSE(session->wait_exit(0ms).has_value());
    // Esc leaves search mode, and the tab bar says that too.
    ASSERT_TRUE(session->send("\x1b"));
    EXPECT_TRUE(session->wait_until(
        [](const test_support::PtySession& s) { return s.line(tab_bar_row).find("Search:") == std::string::npos; },
        start_limit))
        << screen_dump();
    ASSERT_TRUE(session->send("q"));
    EXPECT_EQ(session->wait_exit(exit_limit), (test_support::PtyExit{false, 0}));
}

// Pastes arrive as the terminal sends them with bracketed paste on: in search
// mode their text is typed into the search (line breaks dropped), elsewhere
// they are dropped, and a "q" inside one never quits.
TEST_F(TickvaneSession, PastesTypeIntoTheSearchAndNeverActAsKeys) {
    start(80, 24);
    constexpr std::uint16_t tab_bar_row = 7;
    auto tab_bar_ends_with = [&](std::string end) {
        return session->wait_until(
            [&](const test_support::PtySession& s) { return tab_bar_text_ends_with(s, tab_bar_row, end); },
            start_limit);
    };
    ASSERT_TRUE(session->send("\x1b[200~q1j\r\n\x1b[201~"));
    ASSERT_TRUE(session->send("/\x1b[200~ban\r\nq\x1b[201~"));
    EXPECT_TRUE(tab_bar_ends_with("  Search: banq_")) << screen_dump();
    // A paste whose end marker never comes ends after a pause; the key after it acts.
    ASSERT_TRUE(session->send("\x1b[200~zz"));
    EXPECT_TRUE(tab_bar_ends_with("  Search: banqzz_")) << screen_dump();
    ASSERT_TRUE(session->send("\r"));
    EXPECT_TRUE(tab_bar_ends_with("  Filter: banqzz")) << screen_dump();

    // 100 KB in one paste, in the pieces the terminal's reads make: the search
    // shows its end, and the program goes on.
    std::string big;
    while (big.size() < 100 * 1024) big += "qrstuvwxyz\n";
    ASSERT_TRUE(session->send("\x1b/"));
    const std::string marked = "\x1b[200~" + big + "end\x1b[201~";
    for (std::size_t at = 0; at < marked.size(); at += 4096) {
        ASSERT_TRUE(session->send(std::string_view(marked).substr(at, 4096)));
        session->pump_for(1ms);
    }
    EXPECT_TRUE(tab_bar_ends_with("xyzqrstuvwxyzend_")) << screen_dump();
    ASSERT_TRUE(session->send("\x1b"));
    ASSERT_TRUE(session->send(marked));
    session->pump_for(300ms);
    EXPECT_FALSE(session->wait_exit(0ms).has_value());
    EXPECT_EQ(session->line(tab_bar_row).find("Search:"), std::string::npos) << screen_dump();
    ASSERT_TRUE(session->send("q"));
    EXPECT_EQ(session->wait_exit(exit_limit), (test_support::PtyExit{false, 0}));
}

// A resize starts a pass at once. The program runs as built for the tests,
// with an idle tick of an hour: only the resize itself can bring the new frame.
TEST_F(TickvaneSession, ResizeRedrawsAtTheNewSizeAtOnce) {
    test_support::PtyOptions options = tickvane_options(80, 24);
    options.program = waits_client_program();
    options.env.push_back("TICKVANE_TEST_INPUT_WAIT_MS=3600000");
    start(options);
    std::size_t before = session->output().size();
    session->resize(100, 30);
    bool redrawn = session->wait_until(
        [](const test_support::PtySession& s) {
            return both_boxes_drawn(s) && s.line(0).ends_with("┐") && s.line(0).size() > 100;
        },
        start_limit);
    ASSERT_TRUE(redrawn) << screen_dump();
    std::string after = session->output().substr(before);
    EXPECT_NE(after.find("\x1b[2J"), std::string::npos);
    // The box corner sits in the last column of the wider screen.
    EXPECT_EQ(session->screen().cell_text(99, 0), "┐");
    EXPECT_EQ(session->screen().cell_text(99, 29), "┘");
    EXPECT_EQ(session->line(6).rfind("┌", 0), 0u) << screen_dump();
    EXPECT_EQ(session->line(28).find("q:quit") != std::string::npos, true) << screen_dump();
}

// A key press wakes the loop: with an idle tick of an hour, only the key
// itself can bring the frame that shows it, however busy the machine is.
TEST_F(TickvaneSession, KeyPressRedrawsAtOnce) {
    test_support::PtyOptions options = tickvane_options(80, 24);
    options.program = waits_client_program();
    options.env.push_back("TICKVANE_TEST_INPUT_WAIT_MS=3600000");
    start(options);
    for (const auto& [key, shown] : {std::pair{"/", "  Search: _"}, {"x", "  Search: x_"}, {"\r", "  Filter: x"}}) {
        ASSERT_TRUE(session->send(key));
        EXPECT_TRUE(session->wait_until(
            [&](const test_support::PtySession& s) { return s.line(tab_bar_row).find(shown) != std::string::npos; },
            start_limit))
            << "after " << key << screen_dump();
    }
}

TEST_F(TickvaneSession, IdleFramesSendOnlyResetAndCursorHide) {
    // The status counts the seconds the feed is down and to the next try: the
    // frames' clock is held still, and no second attempt comes, so that
    // nothing shown changes.
    test_support::PtyOptions options = tickvane_options(80, 24);
    options.program = waits_client_program();
    options.env.push_back("TICKVANE_TEST_CLOCK_SPEED=0");
    options.env.push_back("TICKVANE_TEST_RETRY_WAIT_MS=600000");
    start(options);
    // The first attempt's failure is on screen: from then on nothing changes.
    ASSERT_TRUE(session->wait_until([](const test_support::PtySession& s) { return s.screen_contains("next try in"); },
                                    start_limit))
        << screen_dump();
    session->pump_for(200ms);
    std::size_t before = session->output().size();
    session->pump_for(1000ms);
    std::string idle = session->output().substr(before);
    std::size_t frames = count(idle, hide_cursor);
    ASSERT_GE(frames, 2u) << "the loop redraws while idle";
    double per_frame = static_cast<double>(idle.size()) / static_cast<double>(frames);
    RecordProperty("idle_bytes_per_frame", std::to_string(per_frame));
    std::printf("idle: %zu frames, %zu bytes, %.1f bytes per frame\n", frames, idle.size(), per_frame);
    EXPECT_LE(per_frame, 16.0) << testing::PrintToString(idle.substr(0, 64));
    // No cell text: every byte belongs to an escape sequence.
    for (std::size_t at = 0; at < idle.size();) {
        ASSERT_EQ(idle[at], '\x1b') << "cell text at " << at << ": " << testing::PrintToString(idle.substr(at, 16));
        std::size_t end = idle.find_first_of("ABCDEFGHJKLMPSTfhlmr", at + 2);
        ASSERT_NE(end, std::string::npos);
        at = end + 1;
    }
}

}  // namespace

namespace {

// Without a terminal on both sides the program writes no escape sequence
// anywhere and says why, with status 1: output to a file, a pipe or a device
// that is no terminal, input from elsewhere, and no terminal at all, without
// even a controlling one (setsid), where the program once said "os error 6".
TEST(TickvaneFailure, NoTerminalEndsBeforeTouchingAnythingWithStatusOne) {
    constexpr std::string_view out_message = "Error: tickvane needs a terminal: standard output is not one";
    constexpr std::string_view in_message = "Error: tickvane needs a terminal: standard input is not one";
    struct Case {
        const char* command;  // $0 the program, $1 the URL, $2 a file; ends by printing the status
        std::string_view on_screen;
        std::string_view in_file;
    };
    const Case cases[] = {
        {"\"$0\" --url \"$1\" >\"$2\"; echo \"status=$?\"", out_message, ""},
        {"\"$0\" --url \"$1\" >/dev/full; echo \"status=$?\"", out_message, ""},
        {"\"$0\" --url \"$1\" | head -c 2000 >\"$2\"; echo \"status=${PIPESTATUS[0]}\"", out_message, ""},
        {"\"$0\" --url \"$1\" </dev/null; echo \"status=$?\"", in_message, ""},
        {"setsid -w \"$0\" --url \"$1\" </dev/null >\"$2\" 2>&1; echo \"status=$?\"", "", out_message},
    };
    const test_support::TempDir directory;
    const std::string file = directory.file("out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        test_support::PtyOptions options = tickvane_options(80, 24);
        options.program = "/bin/bash";
        options.args = {"--norc", "--noprofile", "-c", c.command, client_program(), closed_url, file};
        test_support::PtySession session(options);
        ASSERT_TRUE(session.started()) << session.start_error();
        ASSERT_TRUE(session.wait_exit(exit_limit).has_value()) << "still running";
        EXPECT_TRUE(session.screen_contains("status=1")) << session.output();
        if (!c.on_screen.empty()) {
            EXPECT_TRUE(session.screen_contains(c.on_screen)) << session.output();
        }
        std::string written;
        if (FILE* in = std::fopen(file.c_str(), "r")) {
            char chunk[4096];
            for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) written.append(chunk, n);
            std::fclose(in);
        }
        EXPECT_EQ(written, c.in_file.empty() ? std::string() : std::string(c.in_file) + "\n");
        EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << session.output();
        expect_cooked(session);
        std::remove(file.c_str());
    }
}

// Under nohup the hang-up signal is ignored; losing the terminal then fails
// the loop's I/O, and the program ends with status 1 instead of spinning on.
TEST(TickvaneFailure, LostTerminalUnderNohupEndsWithStatusOne) {
    test_support::PtyOptions options = tickvane_options(80, 24);
    options.program = "/bin/sh";
    options.args = {"-c", "trap '' HUP; exec \"$0\" --url \"$1\"", client_program(), closed_url};
    test_support::PtySession session(options);
    ASSERT_TRUE(session.started()) << session.start_error();
    ASSERT_TRUE(session.wait_until(both_boxes_drawn, start_limit));
    session.hang_up();
    std::optional<test_support::PtyExit> ended = session.wait_exit(exit_limit);
    ASSERT_TRUE(ended.has_value()) << "still running";
    EXPECT_EQ(*ended, (test_support::PtyExit{false, 1}));
}

}  // namespace

}  // namespace tv::shell
