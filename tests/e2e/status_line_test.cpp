// The real program in a pseudo-terminal, read back through libvterm: what the
// status line says while the feed is down, and a repaint of the whole screen
// on Ctrl+L after something else wrote over it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include "client_terminal.hpp"
#include "support/pty_session.hpp"
#include "support/ws_test_server.hpp"
#include "tui/output/style.hpp"

namespace tv::shell {

namespace {

using namespace std::chrono_literals;

bool status_boxes_drawn(const test_support::PtySession& s) {
    return s.line(0).starts_with("┌ Korvelle Scanner ") && s.line(rows - 1).starts_with("└");
}

// A client that cannot connect says for how long it has been down, why, and
// when it tries again; the time since start counts on. A server that accepts
// the connection and never answers ends the attempt at the opening limit.
TEST(StatusLine, DisconnectedSaysSinceWhenWhyAndWhenTheNextTryIs) {
    test_support::ws_test::Server closed({.listening = false});
    test_support::ws_test::Server silent;  // its connections are never answered
    struct Case {
        std::string url;
        std::string why;
        bool short_opening_limit = false;
    };
    const Case cases[] = {
        {closed.url(), "connection refused"},
        {"ws://127.0.0.1:abc/ws", "port \"abc\" is not a number"},
        {silent.url(), "timed out", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        test_support::PtyOptions options =
            client_terminal(c.short_opening_limit ? waits_client_program() : client_program(), {"--url", c.url});
        if (c.short_opening_limit) options.env.push_back("TICKVANE_TEST_OPENING_LIMIT_MS=300");
        test_support::PtySession session(options);
        ASSERT_TRUE(session.started()) << session.start_error();
        const std::string reason = " s · " + c.why + " · next try in ";
        auto down_for = [&](std::string_view age) {
            return [&, age](const test_support::PtySession& s) {
                const std::string line = s.line(status_row);
                return line.starts_with("│● Disconnected " + std::string(age)) &&
                       line.find(reason) != std::string::npos;
            };
        };
        ASSERT_TRUE(session.wait_until(down_for(""), screen_limit)) << session.line(status_row);
        EXPECT_EQ(session.cell(1, status_row).fg, tui::colors::Red);
        const std::string first = session.line(status_row);
        const std::size_t next = first.find(reason) + reason.size();
        EXPECT_TRUE(first.substr(next).starts_with("5 s") || first.substr(next).starts_with("4 s")) << first;
        EXPECT_TRUE(session.wait_until(down_for("2 s"), screen_limit)) << session.line(status_row);
        EXPECT_TRUE(session.send("q"));
        EXPECT_EQ(session.wait_exit(screen_limit), (test_support::PtyExit{false, 0}));
    }
}

// Bytes another program writes to the terminal stay until the client paints
// over them: Ctrl+L clears the screen and repaints every cell, and changes
// nothing else.
TEST(StatusLine, CtrlLRepaintsEveryCellOverStrayOutput) {
    test_support::PtySession session(client_terminal(client_program(), {"--url", "ws://127.0.0.1:1/ws"}));
    ASSERT_TRUE(session.started()) << session.start_error();
    ASSERT_TRUE(session.wait_until(status_boxes_drawn, screen_limit));
    const std::string table_line = session.line(first_table_row - 1);

    // As a `wall` message would: straight to the terminal, over the header.
    const int terminal = ::open(::ptsname(session.master_fd()), O_WRONLY | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    const std::string stray = "\x1b[" + std::to_string(first_table_row) + ";3HSTRAY9";
    ASSERT_EQ(::write(terminal, stray.data(), stray.size()), static_cast<ssize_t>(stray.size()));
    ::close(terminal);
    ASSERT_TRUE(session.wait_for_text("STRAY9", screen_limit));
    session.pump_for(300ms);
    EXPECT_TRUE(session.screen_contains("STRAY9")) << "no frame paints over what it thinks is there";

    const std::size_t before = session.output().size();
    ASSERT_TRUE(session.send("\x0c"));
    EXPECT_TRUE(session.wait_until(
        [](const test_support::PtySession& s) { return !s.screen_contains("STRAY9") && status_boxes_drawn(s); },
        screen_limit));
    EXPECT_NE(session.output().find("\x1b[2J", before), std::string::npos) << "the screen cleared first";
    EXPECT_EQ(session.line(first_table_row - 1), table_line);
    EXPECT_FALSE(session.screen_contains("STRAY9"));
    EXPECT_TRUE(session.send("q"));
    EXPECT_EQ(session.wait_exit(screen_limit), (test_support::PtyExit{false, 0}));
}

}  // namespace

}  // namespace tv::shell
