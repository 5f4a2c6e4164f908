// A session of the demo feed recorded with `tickvane-feed record`, then served
// with `tickvane-feed serve --replay`: the real client in a pseudo-terminal
// shows the same screen as the live client that watched the recording being
// made.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client_terminal.hpp"
#include "support/feed_process.hpp"
#include "support/pty_session.hpp"
#include "support/screen_reading.hpp"
#include "support/temp_dir.hpp"

namespace tv::shell {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::unique_ptr<test_support::PtySession> start_client(const std::string& url) {
    return std::make_unique<test_support::PtySession>(
        client_terminal(client_program(), {"--url", url, "--max-rows", "1000"}));
}

std::string dump(const std::vector<std::string>& lines) {
    std::string out = "\n";
    for (const std::string& line : lines) out += "|" + line + "\n";
    return out;
}

std::size_t line_count(const std::string& path) {
    std::ifstream in(path);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
}

std::string last_line(const std::string& path) {
    std::ifstream in(path);
    std::string last;
    for (std::string line; std::getline(in, line);) last = std::move(line);
    return last;
}

bool shows_rows(const test_support::PtySession& session) {
    return session.line(status_row).find("● Connected") != std::string::npos &&
           !test_support::listed_symbols(session, first_table_row).empty();
}

TEST(RecordedFeed, ReplayShowsTheSameScreenAsTheLiveRunItCameFrom) {
    const test_support::TempDir dir;
    const std::string path = dir.file("session.jsonl");

    test_support::FeedServer live_server(
        {"--seed", "5", "--symbols", "80", "--interval", "150", "--snapshot-every", "0"});
    const std::string live_url = "ws://127.0.0.1:" + std::to_string(live_server.port()) + "/ws";
    test_support::FeedProcess record({"record", live_url, path});
    std::unique_ptr<test_support::PtySession> live = start_client(live_url);
    ASSERT_TRUE(live->started()) << live->start_error();
    ASSERT_TRUE(live->wait_until(shows_rows, 15s)) << dump(live->lines());

    // Some seconds of updates, then the server is frozen so that nothing more
    // reaches either of them; what was on its way still arrives. It is frozen
    // a third of an interval after a tick reached the recorder, when no tick
    // is being written: stopped between its writes to the two clients, it
    // would leave one of them an update ahead of the other.
    const auto start = Clock::now();
    while (line_count(path) < 12 && Clock::now() - start < 20s) live->pump_for(100ms);
    // A ping is sent on its own timer, so only an update marks a tick.
    for (const std::size_t seen = line_count(path);
         (line_count(path) == seen || last_line(path).find(R"("type":"ping")") != std::string::npos) &&
         Clock::now() - start < 30s;) {
        live->pump_for(5ms);
    }
    live->pump_for(50ms);
    ASSERT_EQ(::kill(live_server.process().pid(), SIGSTOP), 0);
    live->pump_for(1s);
    const std::vector<std::string> live_screen = live->lines();
    EXPECT_EQ(record.finish(SIGTERM), 0) << record.error_output();
    live.reset();
    live_server.process().finish(SIGKILL);
    const std::size_t kept = line_count(path);
    ASSERT_GE(kept, 12u) << "a snapshot and some updates";

    test_support::FeedServer replay_server({"--replay", path, "--speed", "4"});
    std::unique_ptr<test_support::PtySession> replayed =
        start_client("ws://127.0.0.1:" + std::to_string(replay_server.port()) + "/ws");
    ASSERT_TRUE(replayed->started()) << replayed->start_error();
    EXPECT_EQ(replay_server.process().line_starting("replay ended"),
              "replay ended after " + std::to_string(kept) + " messages; serving the last state");
    EXPECT_TRUE(replayed->wait_until([&](const test_support::PtySession& s) { return s.lines() == live_screen; }, 10s))
        << "live:" << dump(live_screen) << "replayed:" << dump(replayed->lines());
}

}  // namespace

}  // namespace tv::shell
