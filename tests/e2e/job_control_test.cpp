// The real program as a job of a shell with job control: stopped from
// outside and continued with `fg`, read back through libvterm.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "client_terminal.hpp"
#include "support/pty_session.hpp"

namespace tv::shell {

namespace {

using namespace std::chrono_literals;

// Nothing listens on port 1: the feed stays disconnected and quiet.
constexpr auto limit = 15s;

bool boxes_drawn(const test_support::PtySession& s) {
    return s.screen().alt_screen() && s.line(0).starts_with("┌") && s.line(23).ends_with("┘");
}

// The shell runs the client in the foreground, reports how it stopped, waits
// for a line and brings it back with `fg`.
test_support::PtyOptions job_in_shell() {
    test_support::PtyOptions options;
    options.program = "/bin/bash";
    options.args = {"--norc",
                    "--noprofile",
                    "-c",
                    "set -m; \"$0\" --url \"$1\"; echo \"stopped=$?\"; read -r; fg >/dev/null; echo \"status=$?\"",
                    client_program(),
                    closed_url};
    options.env = {"TERM=xterm-256color"};
    return options;
}

TEST(JobControl, StopSignalsGiveTheTerminalBackAndFgTakesItAgainWithAFullRepaint) {
    for (int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        SCOPED_TRACE(strsignal(signal_number));
        test_support::PtySession session(job_in_shell());
        ASSERT_TRUE(session.started()) << session.start_error();
        ASSERT_TRUE(session.wait_until(boxes_drawn, limit));
        std::optional<termios> raw = session.line_settings();
        ASSERT_TRUE(raw.has_value());
        // The job's process group holds the terminal; its leader is the client.
        const pid_t client = tcgetpgrp(session.master_fd());
        ASSERT_GT(client, 0);
        ASSERT_NE(client, session.pid());

        ASSERT_EQ(kill(client, signal_number), 0);
        const std::string stopped = "stopped=" + std::to_string(128 + signal_number);
        ASSERT_TRUE(session.wait_for_text(stopped, limit)) << session.output();
        EXPECT_FALSE(session.screen().alt_screen());
        EXPECT_TRUE(session.screen().cursor_visible());
        EXPECT_EQ(session.screen().mouse_mode(), 0);
        EXPECT_EQ(session.output().rfind("\x1b[?2004l"), session.output().rfind("\x1b[?2004"));
        std::optional<termios> cooked = session.line_settings();
        ASSERT_TRUE(cooked.has_value());
        EXPECT_TRUE(cooked->c_lflag & ECHO);
        EXPECT_TRUE(cooked->c_lflag & ICANON);

        // Only a repaint of every cell can bring the boxes back: the figures
        // are unchanged, and the alternate screen comes back blank.
        const std::size_t before_fg = session.output().size();
        ASSERT_TRUE(session.send("\n"));
        ASSERT_TRUE(session.wait_until(boxes_drawn, limit)) << session.output().substr(before_fg);
        EXPECT_NE(session.screen().mouse_mode(), 0);
        EXPECT_NE(session.output().find("\x1b[?2004h", before_fg), std::string::npos);
        EXPECT_FALSE(session.screen_contains(stopped));
        std::optional<termios> again = session.line_settings();
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->c_lflag, raw->c_lflag);
        EXPECT_EQ(again->c_iflag, raw->c_iflag);

        ASSERT_TRUE(session.send("q"));
        EXPECT_TRUE(session.wait_for_text("status=0", limit)) << session.output().substr(before_fg);
        EXPECT_EQ(session.wait_exit(limit), (test_support::PtyExit{false, 0}));
        EXPECT_FALSE(session.screen().alt_screen());
    }
}

// A stopped client gave the terminal back when it stopped; ended then, as
// `kill %1` does (the signal, then SIGCONT), it writes nothing more, and the
// shell's next line stands where the shell left its cursor.
TEST(JobControl, AStoppedClientThatIsEndedWritesNothing) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal_number));
        test_support::PtyOptions options = job_in_shell();
        // The shell's own `kill` ends the stopped job; until it has seen the
        // end, `wait` finds the job still stopped and says 148.
        options.args[3] =
            "set -m; \"$0\" --url \"$1\"; echo \"stopped=$?\"; read -r sig; kill -\"$sig\" %1; kill -CONT %1; "
            "while :; do wait %1; s=$?; [ \"$s\" -ne 148 ] && break; sleep 0.05; done 2>/dev/null; echo \"ended=$s\"";
        test_support::PtySession session(options);
        ASSERT_TRUE(session.started()) << session.start_error();
        ASSERT_TRUE(session.wait_until(boxes_drawn, limit));
        const pid_t client = tcgetpgrp(session.master_fd());
        ASSERT_GT(client, 0);
        ASSERT_NE(client, session.pid());
        ASSERT_EQ(kill(client, SIGTSTP), 0);
        ASSERT_TRUE(session.wait_for_text("stopped=" + std::to_string(128 + SIGTSTP), limit)) << session.output();
        const std::size_t stopped_at = session.output().size();

        ASSERT_TRUE(session.send(std::string(sigabbrev_np(signal_number)) + "\n"));
        const std::string ended = "ended=" + std::to_string(128 + signal_number);
        ASSERT_TRUE(session.wait_for_text(ended, limit)) << session.output().substr(stopped_at);
        EXPECT_EQ(session.wait_exit(limit), (test_support::PtyExit{false, 0}));
        EXPECT_EQ(session.output().find("\x1b[", stopped_at), std::string::npos)
            << testing::PrintToString(session.output().substr(stopped_at));
        // The shell's lines follow one another where it wrote them.
        const std::vector<std::string> lines = session.lines();
        auto row_of = [&](std::string_view start) {
            std::size_t row = 0;
            while (row < lines.size() && !lines[row].starts_with(start)) ++row;
            return row;
        };
        EXPECT_LT(row_of("stopped="), lines.size());
        EXPECT_GT(row_of(ended), row_of("stopped="));
        EXPECT_LT(row_of(ended), lines.size());
    }
}

// SIGSTOP cannot be answered; after it, SIGCONT still takes the terminal again
// (the shell may have changed it meanwhile) and repaints the whole screen.
TEST(JobControl, ContinueAfterAnUnansweredStopTakesTheTerminalAgain) {
    test_support::PtyOptions options;
    options.program = client_program();
    options.args = {"--url", closed_url};
    options.env = {"TERM=xterm-256color"};
    test_support::PtySession session(options);
    ASSERT_TRUE(session.started()) << session.start_error();
    ASSERT_TRUE(session.wait_until(boxes_drawn, limit));
    std::optional<termios> raw = session.line_settings();
    ASSERT_TRUE(raw.has_value());
    session.signal(SIGSTOP);
    termios cooked = *raw;
    cooked.c_lflag |= ECHO | ICANON;
    ASSERT_EQ(tcsetattr(session.master_fd(), TCSANOW, &cooked), 0);

    const std::size_t before = session.output().size();
    session.signal(SIGCONT);
    ASSERT_TRUE(session.wait_until(
        [&](const test_support::PtySession& s) {
            return s.output().find("\x1b[2J", before) != std::string::npos && boxes_drawn(s);
        },
        limit))
        << session.output().substr(before);
    EXPECT_NE(session.output().find("\x1b[?1049h", before), std::string::npos);
    std::optional<termios> again = session.line_settings();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->c_lflag, raw->c_lflag);
    ASSERT_TRUE(session.send("q"));
    EXPECT_EQ(session.wait_exit(limit), (test_support::PtyExit{false, 0}));
}

}  // namespace

}  // namespace tv::shell
