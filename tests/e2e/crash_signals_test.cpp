// The real program in a pseudo-terminal, ended the hard way: by a crash
// signal, or by a signal sent from outside. The terminal must come back
// exactly as it was before the run.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>

#include "client_terminal.hpp"
#include "support/pty_session.hpp"

namespace tv::shell {

namespace {

using namespace std::chrono_literals;

// Nothing listens on port 1: the feed stays disconnected and quiet.

test_support::PtyOptions options_for(std::string program, std::vector<std::string> args) {
    test_support::PtyOptions options;
    options.program = std::move(program);
    options.args = std::move(args);
    options.env = {"TERM=xterm-256color"};
    options.columns = 80;
    options.rows = 24;
    return options;
}

// The settings of a fresh pseudo-terminal, which is what every session starts with.
termios fresh_settings() {
    test_support::PtySession reference(options_for("/bin/cat", {}));
    EXPECT_TRUE(reference.started()) << reference.start_error();
    std::optional<termios> settings = reference.line_settings();
    EXPECT_TRUE(settings.has_value());
    return settings.value_or(termios{});
}

void expect_same_settings(const termios& before, const std::optional<termios>& after) {
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->c_iflag, before.c_iflag);
    EXPECT_EQ(after->c_oflag, before.c_oflag);
    EXPECT_EQ(after->c_cflag, before.c_cflag);
    EXPECT_EQ(after->c_lflag, before.c_lflag);
    for (std::size_t i = 0; i < NCCS; ++i) EXPECT_EQ(after->c_cc[i], before.c_cc[i]) << "c_cc[" << i << "]";
}

void expect_restored(const test_support::PtySession& session, const termios& before) {
    EXPECT_FALSE(session.screen().alt_screen());
    EXPECT_TRUE(session.screen().cursor_visible());
    EXPECT_EQ(session.screen().mouse_mode(), 0);
    expect_same_settings(before, session.line_settings());
}

bool drawn(const test_support::PtySession& s) { return s.line(0).starts_with("┌") && s.line(23).ends_with("┘"); }

TEST(CrashSignals, RestoreTheTerminalAndEndTheProcessByTheSameSignal) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's runtime takes over signal delivery and sometimes ends
    // the process by a signal of its own; the other builds run this test.
    GTEST_SKIP() << "signal delivery belongs to ThreadSanitizer's runtime in this build";
#endif
    const termios before = fresh_settings();
    for (int signal_number : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        SCOPED_TRACE(strsignal(signal_number));
        test_support::PtySession session(options_for(client_program(), {"--url", closed_url}));
        ASSERT_TRUE(session.started()) << session.start_error();
        ASSERT_TRUE(session.wait_until(drawn, start_limit));
        ASSERT_TRUE(session.screen().alt_screen());
        ASSERT_NE(session.screen().mouse_mode(), 0);

        session.signal(signal_number);
        std::optional<test_support::PtyExit> ended = session.wait_exit(exit_limit);
        ASSERT_TRUE(ended.has_value()) << "still running";
        EXPECT_EQ(*ended, (test_support::PtyExit{true, signal_number}));
        expect_restored(session, before);
    }
}

// Signals sent from outside (a supervisor, `timeout`, `kill`) whose default
// action ends the process: the terminal comes back first, and the process
// still ends by that signal, so its status is 128 plus the signal's number.
TEST(CrashSignals, EndingSignalsFromOutsideRestoreTheTerminalAndEndByTheSameSignal) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "signal delivery belongs to ThreadSanitizer's runtime in this build";
#endif
    const termios before = fresh_settings();
    {
        // SIGPIPE is ignored: nothing the client writes can raise it, and
        // sent from outside it changes nothing.
        test_support::PtySession session(options_for(client_program(), {"--url", closed_url}));
        ASSERT_TRUE(session.started()) << session.start_error();
        ASSERT_TRUE(session.wait_until(drawn, start_limit));
        session.signal(SIGPIPE);
        session.pump_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(session.wait_exit(std::chrono::milliseconds(0)).has_value());
        EXPECT_TRUE(session.screen().alt_screen());
    }
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPWR,
                              SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(signal_number));
        test_support::PtySession session(options_for(client_program(), {"--url", closed_url}));
        ASSERT_TRUE(session.started()) << session.start_error();
        ASSERT_TRUE(session.wait_until(drawn, start_limit));
        ASSERT_TRUE(session.screen().alt_screen());

        session.signal(signal_number);
        std::optional<test_support::PtyExit> ended = session.wait_exit(exit_limit);
        ASSERT_TRUE(ended.has_value()) << "still running";
        EXPECT_EQ(*ended, (test_support::PtyExit{true, signal_number}));
        expect_restored(session, before);
        // The screen from before the run is back, without the client's boxes.
        EXPECT_FALSE(session.screen_contains("┌")) << session.line(0);
    }
}

}  // namespace

}  // namespace tv::shell
