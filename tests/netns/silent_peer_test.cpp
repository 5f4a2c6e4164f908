// The program against servers in a network namespace of the test's own, where
// the traffic of one connection can be made to vanish without a trace: routed
// into a TUN device that nobody reads, as when the server's host loses power
// or a NAT mapping is dropped on the way. No FIN, no RST, no ICMP comes back.
// The client must notice within its limit and connect again once the path is
// back, while a server that is merely quiet keeps its connection. The program
// with the tests' waits asks the system for a 4-second limit in place of 25,
// so that the test does not sit through the real one; a feed test checks the
// options the program sets (FeedTask.SocketAsksTheSystemToNoticeASilentPeerWithin30Seconds).
//
// Needs `ip` and `ss` (iproute2) and the right to make a network namespace
// with a TUN device in it (root, or a user namespace that may open
// /dev/net/tun); skipped without them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/pty_session.hpp"
#include "support/screen_reading.hpp"
#include "support/ws_test_server.hpp"

namespace tv::shell {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* server_address = "10.77.0.1";
constexpr const char* dead_end = "tv-dead-end";  // the TUN device nobody reads
constexpr std::uint16_t status_row = 1;
constexpr std::uint16_t first_table_row = 10;
constexpr auto screen_limit = 5s;
constexpr auto start_limit = 15s;
// The limit the program asks the system for, and the one the test holds it to,
// with room as between the program's own 25 seconds and the 30 promised.
constexpr auto asked_limit = 4s;
constexpr auto noticed_limit = 5s;
// The screen shows a change at the next frame, and this machine may be slow.
constexpr auto screen_slack = 2s;

bool write_file(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file.flush());
}

// Moves this process into a network namespace of its own: directly as root,
// otherwise inside a user namespace of its own. Empty on success.
std::string enter_own_network_namespace() {
    if (unshare(CLONE_NEWNET) == 0) return "";
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return "cannot make a network namespace here";
    if (!write_file("/proc/self/setgroups", "deny") ||
        !write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return "cannot map the user into its namespace";
    }
    return "";
}

// Runs `argv`, its program looked up in PATH, with no shell between; true
// when it exits with status 0.
bool run(const std::vector<std::string>& argv) {
    try {
        return test_support::run_program(argv[0], argv).status == 0;
    } catch (const std::runtime_error&) {
        return false;  // not installed
    }
}

// Connections to or from `port` leave through the dead end from now on
// (`both_ways`), or only those to it, so what the client sends is lost.
bool silence(std::uint16_t port, bool both_ways, bool on) {
    const std::string verb = on ? "add" : "del";
    const std::string number = std::to_string(port);
    if (!run({"ip", "rule", verb, "pref", "10", "ipproto", "tcp", "dport", number, "lookup", "100"})) return false;
    return !both_ways || run({"ip", "rule", verb, "pref", "11", "ipproto", "tcp", "sport", number, "lookup", "100"});
}

// One client of its own server.
struct Client {
    explicit Client(const char* name) : name(name) {}

    bool start() {
        test_support::PtyOptions options;
        options.program = TICKVANE_TEST_WAITS_BINARY;
        options.args = {"--url", server.url()};
        options.env = {
            "TERM=xterm-256color", "TICKVANE_TEST_RETRY_WAIT_MS=200",
            "TICKVANE_TEST_SILENCE_LIMIT_MS=" + std::to_string(std::chrono::milliseconds(asked_limit).count())};
        options.columns = 120;
        options.rows = 30;
        session = std::make_unique<test_support::PtySession>(options);
        return session->started();
    }

    // Accepts the next connection and sends a snapshot of one row, `symbol`.
    bool serve(const std::string& symbol) {
        connection = server.accept(start_limit);
        if (connection == nullptr || !connection->accept_handshake()) return false;
        connection->send_text("{\"type\":\"snapshot\",\"symbols\":[{\"sym\":\"" + symbol +
                              "\",\"last\":1,\"vol\":1,\"hod\":1,\"hodc\":0,\"dvol\":1,\"tc\":1,\"vpm\":1}]}");
        return session->wait_until(
            [&](const test_support::PtySession& s) {
                return connected(s) &&
                       test_support::listed_symbols(s, first_table_row) == std::vector<std::string>{symbol};
            },
            screen_limit);
    }

    static bool connected(const test_support::PtySession& s) {
        return s.line(status_row).find("● Connected") != std::string::npos;
    }
    bool connected() const { return connected(*session); }

    std::string dump() const {
        std::string out = std::string("\n") + name + ":\n";
        for (const std::string& line : session->lines()) out += "|" + line + "\n";
        return out;
    }

    const char* name;
    test_support::ws_test::Server server{{.address = server_address}};
    std::unique_ptr<test_support::PtySession> session;
    test_support::ws_test::Connection* connection = nullptr;
    std::optional<std::chrono::milliseconds> noticed;  // from the silence to "Disconnected" on screen
};

TEST(SilentPeer, VanishedServerIsNoticedWithinTheLimitAndAQuietOneIsNot) {
    if (std::string refused = enter_own_network_namespace(); !refused.empty()) GTEST_SKIP() << refused;
    if (!run({"ip", "-V"}) || !run({"ss", "-V"})) GTEST_SKIP() << "iproute2 (ip, ss) is not installed";
    const std::vector<std::string> set_up[] = {
        {"ip", "link", "set", "lo", "up"},
        {"ip", "addr", "add", std::string(server_address) + "/32", "dev", "lo"},
        {"ip", "tuntap", "add", "dev", dead_end, "mode", "tun"},
        {"ip", "link", "set", dead_end, "up"},
        {"ip", "route", "add", "default", "dev", dead_end, "table", "100"},
        // The rules that pick the dead end must come before local delivery.
        {"ip", "rule", "del", "pref", "0", "lookup", "local"},
        {"ip", "rule", "add", "pref", "100", "lookup", "local"},
    };
    for (const std::vector<std::string>& command : set_up) {
        // An unprivileged user namespace may not open /dev/net/tun, for one.
        if (!run(command)) {
            std::string words;
            for (const std::string& word : command) words += (words.empty() ? "" : " ") + word;
            GTEST_SKIP() << "the namespace cannot be set up here: " << words;
        }
    }

    Client quiet("quiet server"), vanished("vanished server"), unacknowledged("pong never acknowledged");
    for (Client* client : {&quiet, &vanished, &unacknowledged}) {
        ASSERT_TRUE(client->start()) << client->session->start_error();
        ASSERT_TRUE(client->serve("ONE")) << client->dump();
    }

    // The system watches the client's socket: its keepalive timer runs. (A
    // socket shows one timer at a time, so a moment with another is sampled again.)
    const std::string quiet_end = std::string(server_address) + ":" + std::to_string(quiet.server.port());
    std::string sockets;
    bool watched = false;
    for (auto until = Clock::now() + screen_limit; !watched && Clock::now() < until;) {
        sockets = test_support::run_program("ss", {"ss", "-tno", "state", "established"}).out;
        std::istringstream lines(sockets);
        for (std::string line; std::getline(lines, line);) {
            // Receive queue, send queue, local end, peer end, then the timer.
            std::istringstream words(line);
            std::string receive_queue, send_queue, local, peer;
            words >> receive_queue >> send_queue >> local >> peer;
            if (peer == quiet_end && line.find("timer:(keepalive,") != std::string::npos) watched = true;
        }
        if (!watched) quiet.session->pump_for(50ms);
    }
    EXPECT_TRUE(watched) << sockets;

    // One server vanishes both ways; for the other only what the client sends
    // is lost, just after that server has asked for a pong.
    ASSERT_TRUE(silence(vanished.server.port(), true, true));
    ASSERT_TRUE(silence(unacknowledged.server.port(), false, true));
    const auto silent_since = Clock::now();
    ASSERT_TRUE(unacknowledged.connection->send_ping("are you there"));

    while (Clock::now() - silent_since < noticed_limit + screen_slack) {
        for (Client* client : {&quiet, &vanished, &unacknowledged}) {
            client->session->pump_for(20ms);
            if (!client->noticed && !client->connected()) {
                client->noticed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - silent_since);
                std::printf("%s: disconnected after %lld ms of silence\n", client->name,
                            static_cast<long long>(client->noticed->count()));
            }
        }
        if (vanished.noticed && unacknowledged.noticed) break;
    }
    ASSERT_TRUE(vanished.noticed.has_value()) << vanished.dump();
    ASSERT_TRUE(unacknowledged.noticed.has_value()) << unacknowledged.dump();
    EXPECT_LE(*vanished.noticed, noticed_limit + screen_slack);
    EXPECT_LE(*unacknowledged.noticed, noticed_limit + screen_slack);
    EXPECT_FALSE(quiet.noticed.has_value()) << quiet.dump();
    EXPECT_EQ(test_support::listed_symbols(*vanished.session, first_table_row), std::vector<std::string>{"ONE"})
        << "the rows stay" << vanished.dump();

    // Once the path is back, the pause and a new connection follow.
    ASSERT_TRUE(silence(vanished.server.port(), true, false));
    EXPECT_TRUE(vanished.serve("TWO")) << vanished.dump();

    // Nothing but keepalive probes went to the quiet server: no WebSocket data.
    quiet.session->pump_for(100ms);
    EXPECT_TRUE(quiet.connected()) << quiet.dump();
    quiet.connection->timeout = 200ms;
    EXPECT_FALSE(quiet.connection->read_frame().has_value());
}

}  // namespace

}  // namespace tv::shell
