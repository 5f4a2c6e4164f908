// The program in a pseudo-terminal against a feed server of the test's own
// that misbehaves on purpose. Whatever the server does, the client keeps
// running, a key press still changes the next frame within the key limit, and
// the rows of the last good snapshot stay on screen. It runs as built for the
// tests, with a short pause between feed attempts, so that the reconnects
// below take no 5 seconds each; the pause itself is tested in the feed tests.
//
// Longer settings for a full run:
//   TICKVANE_FLOOD_SECONDS=N   seconds of the flood of 10,000 updates a second (default 10)
//   TICKVANE_RESTARTS=50       server restarts in a row (default 3)
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "client_terminal.hpp"
#include "support/core_wait.hpp"
#include "support/pty_session.hpp"
#include "support/screen_reading.hpp"
#include "support/ws_test_server.hpp"
#include "tui/output/style.hpp"

namespace tv::shell {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t MiB = 1u << 20;

// A key press must show in the next frame: the loop wakes on input, so it
// takes a few milliseconds even under AddressSanitizer; a client built with
// ThreadSanitizer, several times slower, gets twice the limit. The time the
// client's loop and the test's reading waited for a core on a loaded machine
// is not counted against it: load slows the test, it does not fail it.
const auto key_limit = client_under_thread_sanitizer() ? 400ms : 200ms;
// The client's pause after every failed attempt or ended connection.
constexpr auto retry_wait = 200ms;
constexpr auto reconnect_limit = 15s;

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 10);
}

// One feed row with the required keys, a positive change (so it is listed on
// "2:Gainers" too) and `extra` keys appended as written.
std::string row_json(std::string_view sym, double last, std::string_view extra = "") {
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", last);
    std::string row = "{\"sym\":\"" + std::string(sym) + "\",\"last\":" + number +
                      ",\"chg\":1.5,\"vol\":1000,\"hod\":" + number + ",\"hodc\":1,\"dvol\":5000,\"tc\":10,\"vpm\":20";
    if (!extra.empty()) row += "," + std::string(extra);
    return row + "}";
}

std::string message(std::string_view type, const std::vector<std::string>& rows_json) {
    std::string text = "{\"type\":\"" + std::string(type) + "\",\"symbols\":[";
    for (std::size_t i = 0; i < rows_json.size(); ++i) text += (i > 0 ? "," : "") + rows_json[i];
    return text + "]}";
}

// A message of `size` bytes sent in frames of `frame` bytes.
std::string fragmented(std::string text, std::uint64_t size, std::uint64_t frame) {
    text.resize(size, ' ');
    std::string bytes;
    for (std::uint64_t at = 0; at < text.size(); at += frame) {
        bool last = at + frame >= text.size();
        bytes += test_support::ws_test::frame_bytes(
            at == 0 ? test_support::ws_test::op_text : test_support::ws_test::op_continuation,
            std::string_view(text).substr(at, frame), last);
    }
    return bytes;
}

class HostileFeed : public ::testing::Test {
protected:
    void SetUp() override { start_client(); }

    void TearDown() override {
        if (session && !session->wait_exit(0ms)) {
            session->send("q");
            session->wait_exit(5s);
        }
        std::printf("slowest key press: %lld ms (limit %lld ms)\n", static_cast<long long>(slowest_key.count()),
                    static_cast<long long>(key_limit.count()));
    }

    void start_client() {
        test_support::PtyOptions options = client_terminal(waits_client_program(), {"--url", server->url()});
        options.env.push_back("TICKVANE_TEST_RETRY_WAIT_MS=" +
                              std::to_string(std::chrono::milliseconds(retry_wait).count()));
        if (clock_speed != 1) options.env.push_back("TICKVANE_TEST_CLOCK_SPEED=" + std::to_string(clock_speed));
        session = std::make_unique<test_support::PtySession>(options);
        ASSERT_TRUE(session->started()) << session->start_error();
        ASSERT_TRUE(session->wait_until(
            [](const test_support::PtySession& s) { return s.line(tab_bar_row).find("[8:All]") != std::string::npos; },
            start_limit))
            << dump();
        tab2_column = test_support::column_of(session->screen(), tab_bar_row, "[2:Gainers]");
        tab8_column = test_support::column_of(session->screen(), tab_bar_row, "[8:All]");
        ASSERT_GT(tab2_column, 0);
        ASSERT_GT(tab8_column, 0);
    }

    std::string dump() const {
        std::string out = "\n";
        for (const std::string& line : session->lines()) out += "|" + line + "\n";
        return out;
    }

    bool tab_shown(int column) const {
        return (session->cell(static_cast<std::uint16_t>(column), tab_bar_row).attrs & tui::Bold) != 0;
    }

    // Switches to "2:Gainers" and back to "8:All", each within the key limit.
    void expect_responsive() {
        ASSERT_FALSE(session->wait_exit(0ms).has_value()) << "the client has ended";
        const pid_t client = session->pid();
        const pid_t test = ::getpid();
        const pid_t reader = static_cast<pid_t>(::gettid());
        auto core_waits = [&] {
            return test_support::core_wait(client, client) + test_support::core_wait(test, reader);
        };
        for (auto [key, shown, other] : {std::tuple{"2", tab2_column, tab8_column}, {"8", tab8_column, tab2_column}}) {
            const auto waited_before = core_waits();
            const auto sent = Clock::now();
            ASSERT_TRUE(session->send(key));
            bool changed = session->wait_until(
                [&](const test_support::PtySession&) { return tab_shown(shown) && !tab_shown(other); }, key_limit * 10);
            const auto wall = Clock::now() - sent;
            const auto waited = std::min<Clock::duration>(core_waits() - waited_before, wall);
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(wall - waited);
            slowest_key = std::max(slowest_key, took);
            ASSERT_TRUE(changed) << "key " << key << " not shown after "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(wall).count() << " ms"
                                 << dump();
            EXPECT_LE(took, key_limit) << "key " << key << ": "
                                       << std::chrono::duration_cast<std::chrono::milliseconds>(wall).count()
                                       << " ms, of which "
                                       << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
                                       << " ms waiting for a core";
        }
    }

    bool wait_for_status(std::string_view status) {
        return session->wait_until(
            [&](const test_support::PtySession& s) {
                std::string line = s.line(1);
                return line.find(status) != std::string::npos &&
                       (status != "Connected" || line.find("Disconnected") == std::string::npos);
            },
            screen_limit);
    }

    bool wait_for_symbols(const std::vector<std::string>& expected, std::chrono::milliseconds limit = screen_limit) {
        return session->wait_until(
            [&](const test_support::PtySession& s) {
                return test_support::listed_symbols(s, first_table_row) == expected;
            },
            limit);
    }

    // Accepts the client's next connection and answers its handshake.
    test_support::ws_test::Connection* next_connection(std::chrono::milliseconds limit = reconnect_limit) {
        test_support::ws_test::Connection* connection = server->accept(limit);
        if (connection == nullptr || !connection->accept_handshake()) return nullptr;
        if (!wait_for_status("Connected")) return nullptr;
        return connection;
    }

    // Opens a connection, sends the good snapshot and keeps its table lines.
    test_support::ws_test::Connection* open_with_good_rows() {
        test_support::ws_test::Connection* connection = next_connection();
        if (connection == nullptr) return nullptr;
        std::vector<std::string> rows_json;
        for (std::string_view sym : good_symbols) rows_json.push_back(row_json(sym, 10.0 + rows_json.size()));
        connection->send_text(message("snapshot", rows_json));
        session->send("8");
        if (!wait_for_symbols(good_symbols)) return nullptr;
        good_lines.clear();
        for (std::size_t i = 0; i < good_symbols.size(); ++i) {
            good_lines.push_back(session->line(static_cast<std::uint16_t>(first_table_row + i)));
        }
        return connection;
    }

    // Every line the good snapshot drew is still on screen (on "8:All").
    void expect_rows_intact() {
        ASSERT_FALSE(good_lines.empty());
        for (const std::string& line : good_lines) EXPECT_TRUE(session->screen_contains(line)) << line << dump();
    }

    void expect_still_well() {
        expect_responsive();
        expect_rows_intact();
    }

    std::unique_ptr<test_support::ws_test::Server> server = std::make_unique<test_support::ws_test::Server>();
    std::unique_ptr<test_support::PtySession> session;
    const std::vector<std::string> good_symbols{"AGD0", "AGD1", "AGD2", "AGD3", "AGD4"};
    std::vector<std::string> good_lines;
    int tab2_column = -1;
    int tab8_column = -1;
    std::chrono::milliseconds slowest_key{0};
    std::uint64_t clock_speed = 1;  // how much faster the client's frames see time pass
};

// The client's frames date what arrives by a clock run 100 times faster, so
// 30 seconds of silence pass in 0.3 s and three minutes in 1.8 s.
class QuietFeed : public HostileFeed {
protected:
    void SetUp() override {
        clock_speed = 100;
        start_client();
    }
};

// A server that keeps the connection open and sends nothing: the status says
// for how long, in Yellow, and the connection is kept; the next message puts
// the status back as it was.
TEST_F(QuietFeed, StatusSaysHowLongNothingHasArrivedAndTheConnectionStays) {
    test_support::ws_test::Connection* connection = open_with_good_rows();
    ASSERT_NE(connection, nullptr) << dump();
    const std::string rest = "  │  5 symbols  │  ▲ 5  ▼ 0  ─ 0";
    for (std::string_view quiet : {" (quiet ", " (quiet 3 min)"}) {
        EXPECT_TRUE(session->wait_until(
            [&](const test_support::PtySession& s) {
                const std::string line = s.line(status_row);
                return line.starts_with("│● Connected" + std::string(quiet)) && line.find(rest) != std::string::npos;
            },
            screen_limit))
            << dump();
        EXPECT_EQ(session->cell(1, status_row).fg, tui::colors::Yellow);
    }
    EXPECT_EQ(server->accepted_count(), 1u) << "the quiet connection is kept";

    ASSERT_TRUE(connection->send_text(message("update", {row_json("AGD0", 42)})));
    EXPECT_TRUE(session->wait_until(
        [&](const test_support::PtySession& s) { return s.line(status_row).starts_with("│● Connected" + rest); },
        screen_limit))
        << dump();
    EXPECT_EQ(session->cell(1, status_row).fg, tui::colors::Green);
    expect_responsive();
}

// A connection lost after it had gone quiet: the status says how long it has
// been down, and that the figures are older than that.
TEST_F(QuietFeed, DisconnectedSaysHowOldTheFiguresAre) {
    test_support::ws_test::Connection* connection = open_with_good_rows();
    ASSERT_NE(connection, nullptr) << dump();
    ASSERT_TRUE(session->wait_until(
        [](const test_support::PtySession& s) { return s.line(status_row).starts_with("│● Connected (quiet 3 min)"); },
        screen_limit))
        << dump();
    connection->close();
    EXPECT_TRUE(session->wait_until(
        [](const test_support::PtySession& s) {
            const std::string line = s.line(status_row);
            return line.starts_with("│● Disconnected ") && line.find(" · figures ") != std::string::npos &&
                   line.find(" min old") != std::string::npos;
        },
        screen_limit))
        << dump();
}

// Pings of either kind keep the connection open but make the figures no
// younger: a server that sends only pings after its snapshot shows as quiet.
TEST_F(QuietFeed, PingsAloneLeaveTheFiguresQuiet) {
    test_support::ws_test::Connection* connection = open_with_good_rows();
    ASSERT_NE(connection, nullptr) << dump();
    int sent = 0;
    EXPECT_TRUE(session->wait_until(
        [&](const test_support::PtySession& s) {
            // Called between reads: a ping of each kind every time round.
            connection->send_ping("");
            connection->send_text("{\"type\":\"ping\"}");
            ++sent;
            return s.line(status_row).starts_with("│● Connected (quiet 3 min)  │  5 symbols");
        },
        screen_limit))
        << dump();
    EXPECT_GT(sent, 10);
    EXPECT_EQ(session->cell(1, status_row).fg, tui::colors::Yellow);
    EXPECT_EQ(server->accepted_count(), 1u) << "the pinged connection is kept";
}

// Updates the client rejects show as a count beside Connected, in Yellow, over
// the rows they could not change; a new connection counts afresh.
TEST_F(HostileFeed, RejectedUpdatesShowAsACountBesideConnected) {
    test_support::ws_test::Connection* connection = open_with_good_rows();
    ASSERT_NE(connection, nullptr) << dump();
    // A volume is a whole number of shares.
    const std::string fractional =
        "{\"sym\":\"AGD0\",\"last\":99,\"vol\":1.5,\"hod\":99,\"hodc\":1,\"dvol\":1,\"tc\":1,\"vpm\":1}";
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(connection->send_text(message("update", {fractional})));
    EXPECT_TRUE(session->wait_until(
        [](const test_support::PtySession& s) {
            return s.line(status_row).starts_with("│● Connected · 12 rejected  │  5 symbols");
        },
        screen_limit))
        << dump();
    EXPECT_EQ(session->cell(1, status_row).fg, tui::colors::Yellow);
    expect_rows_intact();

    connection->close();
    ASSERT_NE(next_connection(), nullptr) << dump();
    EXPECT_TRUE(session->wait_until(
        [](const test_support::PtySession& s) { return s.line(status_row).starts_with("│● Connected  │"); },
        screen_limit))
        << dump();
    EXPECT_EQ(session->cell(1, status_row).fg, tui::colors::Green);
}

// Messages the decoder or the transport refuses are skipped on the open
// connection; the marker update sent after them shows the connection served on.
TEST_F(HostileFeed, RefusedMessagesAreSkippedOnTheOpenConnection) {
    test_support::ws_test::Connection* connection = open_with_good_rows();
    ASSERT_NE(connection, nullptr) << dump();
    expect_responsive();

    const std::string deep = std::string(128, '[') + std::string(128, ']');
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"128 levels in an extra key",
         test_support::ws_test::frame_bytes(test_support::ws_test::op_text,
                                            message("snapshot", {row_json("NEST", 1, "\"x\":" + deep)}))},
        {"a million levels", test_support::ws_test::frame_bytes(test_support::ws_test::op_text,
                                                                std::string(1000000, '[') + std::string(1000000, ']'))},
        {"a million open objects", test_support::ws_test::frame_bytes(test_support::ws_test::op_text,
                                                                      [] {
                                                                          std::string text;
                                                                          for (int i = 0; i < 1000000; ++i)
                                                                              text += "{\"a\":";
                                                                          return text;
                                                                      }())},
        {"invalid UTF-8 in a binary message",
         test_support::ws_test::frame_bytes(test_support::ws_test::op_binary,
                                            message("snapshot", {row_json("BAD\xff\xfe", 1)}))},
        {"a UTF-8 surrogate in a binary message",
         test_support::ws_test::frame_bytes(test_support::ws_test::op_binary,
                                            message("snapshot", {row_json("BAD\xed\xa0\x80", 1)}))},
        {"an overlong encoding in a binary message",
         test_support::ws_test::frame_bytes(test_support::ws_test::op_binary,
                                            message("snapshot", {row_json("BAD\xc0\xaf", 1)}))},
        {"a truncated sequence ending a binary message",
         test_support::ws_test::frame_bytes(test_support::ws_test::op_binary, message("snapshot", {}) + "\xe2\x82")},
        {"invalid UTF-8 in a ping payload", test_support::ws_test::frame_bytes(test_support::ws_test::op_ping, "\xff")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(connection->send_raw(test.bytes));
        expect_still_well();
    }
    connection->send_text(message("update", {row_json("AMARK", 99)}));
    std::vector<std::string> with_marker = good_symbols;
    with_marker.push_back("AMARK");
    EXPECT_TRUE(wait_for_symbols(with_marker)) << dump();
    EXPECT_EQ(server->accepted_count(), 1u) << "the connection stayed open";
    expect_still_well();
}

// Terminal controls in the feed's texts are data: the cells show each as
// "�", and not one of them reaches the terminal as a control.
TEST_F(HostileFeed, ControlCharactersInTextsNeverReachTheTerminal) {
    test_support::ws_test::Connection* connection = open_with_good_rows();
    ASSERT_NE(connection, nullptr) << dump();
    std::size_t before = session->output().size();

    const std::string sector = "\"sector\":\"\\u001b]52;c;eA==\\u0007\\u009b?25hZap\\r\\n\"";
    const std::string name = "\"name\":\"\\u001bP+q544e\\u001b\\\\\\u0008\\u007f\"";
    connection->send_text(message("update", {
                                                row_json("\\u001b[6nB1", 1, sector),
                                                row_json("\\u001b]0;T\\u0007B2", 2, name),
                                                row_json("\\u009b?1049lB3", 3),
                                                row_json("\\u001b[?1000lB4", 4),
                                                row_json("\\r\\nB\\u0008\\u00075", 5),
                                            }));
    // Each control a "�", the rest kept (whole: the wide terminal has room
    // for a wider symbol column); "8:All" orders by the stored bytes, controls
    // and all.
    const std::vector<std::string> shown{"��B��5", "�[6nB1", "�[?1000lB4", "�]0;T�B2", "AGD0",
                                         "AGD1",   "AGD2",   "AGD3",       "AGD4",     "�?1049lB3"};
    ASSERT_TRUE(wait_for_symbols(shown)) << dump();
    EXPECT_TRUE(session->wait_for_text("]52;c;eA==", screen_limit)) << "the sector in the summary" << dump();
    // The wider symbol column moved the good rows' figures: they are listed
    // above, and the client answers keys.
    expect_responsive();
    // Typing the name's printable part into the search finds its row.
    session->send("/+Q544E");
    EXPECT_TRUE(session->wait_until(
        [](const test_support::PtySession& s) { return test_support::listed_symbols(s, first_table_row).size() == 1; },
        screen_limit))
        << dump();
    session->send("\x1b");
    EXPECT_TRUE(session->wait_until(
        [](const test_support::PtySession& s) { return test_support::listed_symbols(s, first_table_row).size() == 10; },
        screen_limit));

    // What the injected sequences would have done, had they passed.
    EXPECT_TRUE(session->screen().alt_screen());
    EXPECT_NE(session->screen().mouse_mode(), 0);
    EXPECT_FALSE(session->screen().cursor_visible());

    // Byte by byte: only the writer's own CSI sequences, no other control.
    std::string_view sent = std::string_view(session->output()).substr(before);
    for (std::string_view forbidden : {"\x1b]", "\x1bP", "\x07", "\x08", "\x7f", "\xc2\x9b", "\x1b[6n", "\x1b[?1049l",
                                       "\x1b[?1000l", "\x1b[?25h", "\r\n"}) {
        EXPECT_EQ(sent.find(forbidden), std::string_view::npos) << testing::PrintToString(std::string(forbidden));
    }
    for (std::size_t at = 0; at < sent.size(); ++at) {
        auto byte = static_cast<unsigned char>(sent[at]);
        if (byte == 0x1b) {
            ASSERT_LT(at + 1, sent.size());
            EXPECT_EQ(sent[at + 1], '[') << "at " << at;
        } else if (byte == 0xc2 && at + 1 < sent.size()) {
            auto next = static_cast<unsigned char>(sent[at + 1]);
            EXPECT_FALSE(next >= 0x80 && next < 0xa0) << "a C1 control at " << at;
        } else {
            EXPECT_FALSE(byte < 0x20 || byte == 0x7f) << "control byte " << int{byte} << " at " << at;
        }
    }
}

// 10,000 small updates a second, paced in batches of 100 every 10 ms, over
// 1,000 symbols; keys are pressed all along.
TEST_F(HostileFeed, FloodOfSmallUpdatesKeepsTheLoopResponsive) {
    test_support::ws_test::Connection* connection = open_with_good_rows();
    ASSERT_NE(connection, nullptr) << dump();
    const auto span = std::chrono::seconds(env_number("TICKVANE_FLOOD_SECONDS", 10));

    std::atomic<bool> failed{false};
    std::atomic<std::uint64_t> sent{0};
    std::thread flood([&] {
        auto next = Clock::now();
        auto end = next + span;
        while (next < end && !failed) {
            std::string batch;
            for (int i = 0; i < 100; ++i, ++sent) {
                char sym[8];
                std::snprintf(sym, sizeof sym, "ZF%03u", static_cast<unsigned>(sent % 1000));
                batch += test_support::ws_test::frame_bytes(
                    test_support::ws_test::op_text,
                    message("update", {row_json(sym, 1.0 + static_cast<double>(sent % 97))}));
            }
            if (!connection->send_raw(batch)) failed = true;
            next += 10ms;
            std::this_thread::sleep_until(next);
        }
    });
    auto end = Clock::now() + span;
    while (Clock::now() < end && !failed && !HasFatalFailure()) {
        expect_responsive();
        session->pump_for(100ms);
    }
    flood.join();
    ASSERT_FALSE(failed) << "the client stopped reading";
    double seconds = std::chrono::duration<double>(span).count();
    std::printf("flood: %llu updates in %.0f s\n", static_cast<unsigned long long>(sent.load()), seconds);
    EXPECT_GE(static_cast<double>(sent.load()), 9000.0 * seconds) << "the server fell behind its pace";

    // Every flooded symbol arrived and the good rows are untouched.
    EXPECT_TRUE(session->wait_for_text("1005 symbols", screen_limit)) << dump();
    EXPECT_TRUE(wait_for_status("Connected"));
    expect_still_well();
    EXPECT_EQ(server->accepted_count(), 1u);
}

// Each of these ends the connection; the client shows it, keeps its rows and
// connects again after its wait, with the old rows still listed.
TEST_F(HostileFeed, ConnectionEndingMessagesAreFollowedByAReconnect) {
    test_support::ws_test::Connection* connection = open_with_good_rows();
    ASSERT_NE(connection, nullptr) << dump();

    struct Case {
        const char* name;
        std::string bytes;
        bool drop_after = false;
    };
    const std::string prefix = message("update", {row_json("ZBIG", 1)});
    const Case cases[] = {
        {"a message of 64 MiB + 1 in frames of 1 MiB", fragmented(prefix, 64 * MiB + 1, MiB)},
        {"a frame header announcing 16 MiB + 1",
         test_support::ws_test::frame_header(test_support::ws_test::op_text, 16 * MiB + 1)},
        {"a frame header announcing 2^63 - 1",
         test_support::ws_test::frame_header(test_support::ws_test::op_binary, (1ull << 63) - 1)},
        {"invalid UTF-8 in a text message",
         test_support::ws_test::frame_bytes(test_support::ws_test::op_text,
                                            message("update", {row_json("ZBAD\xff", 1)}))},
        {"an abrupt close mid-message",
         test_support::ws_test::frame_header(test_support::ws_test::op_text, 1000) + prefix.substr(0, 20), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        connection->timeout = 60s;
        connection->send_raw(test.bytes);  // the client may stop reading before the end
        if (test.drop_after) connection->close();
        ASSERT_TRUE(wait_for_status("Disconnected")) << dump();
        expect_still_well();
        connection = next_connection();
        ASSERT_NE(connection, nullptr) << dump();
        expect_still_well();
        EXPECT_FALSE(session->screen_contains("ZBIG") || session->screen_contains("ZBAD"));
    }
}

// Handshakes that fail: a wrong accept key fails the attempt and the next one
// comes after the wait; a server that never answers holds the attempt (up to
// the opening limit, 10 s here), but neither the screen nor quitting.
TEST_F(HostileFeed, FailedAndUnansweredHandshakesLeaveTheClientUsable) {
    test_support::ws_test::Connection* connection = open_with_good_rows();
    ASSERT_NE(connection, nullptr) << dump();
    connection->close();
    ASSERT_TRUE(wait_for_status("Disconnected")) << dump();

    test_support::ws_test::Connection* wrong = server->accept(reconnect_limit);
    ASSERT_NE(wrong, nullptr);
    ASSERT_TRUE(wrong->read_request());
    ASSERT_TRUE(
        wrong->send_raw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Accept: " +
                        test_support::ws_test::accept_key_for("not the client's key") + "\r\n\r\n"));
    EXPECT_TRUE(wrong->wait_closed()) << "the client drops a wrong accept key";
    session->pump_for(300ms);
    EXPECT_NE(session->line(1).find("Disconnected"), std::string::npos) << dump();
    expect_still_well();

    test_support::ws_test::Connection* silent = server->accept(reconnect_limit);
    ASSERT_NE(silent, nullptr);
    EXPECT_GE(silent->accepted_at() - wrong->accepted_at(), retry_wait);
    ASSERT_TRUE(silent->read_request());
    for (int i = 0; i < 5; ++i) {
        expect_still_well();
        session->pump_for(300ms);
    }
    EXPECT_NE(session->line(1).find("Disconnected"), std::string::npos) << dump();
    EXPECT_EQ(server->accepted_count(), 3u) << "no new attempt while the handshake hangs";

    ASSERT_TRUE(session->send("q"));
    EXPECT_EQ(session->wait_exit(5s), (test_support::PtyExit{false, 0})) << "quitting does not wait for the handshake";
}

// The server goes away and comes back on the same port, again and again; each
// time the client connects again after its pause, and the new snapshot's rows
// are exactly what the table lists.
TEST_F(HostileFeed, ServerRestartsInARowAreEachFollowedByAReconnect) {
    const std::uint64_t restarts = env_number("TICKVANE_RESTARTS", 3);
    const std::uint16_t port = server->port();
    test_support::ws_test::Connection* connection = next_connection();
    ASSERT_NE(connection, nullptr) << dump();
    expect_responsive();  // leaves "8:All" showing, where the order is known
    std::chrono::milliseconds shortest{60000}, longest{0};
    for (std::uint64_t round = 0; round <= restarts; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> symbols, rows_json;
        for (std::uint64_t i = 0; i < 3 + round % 4; ++i) {
            symbols.push_back("R" + std::to_string(round) + "S" + std::to_string(i));
            rows_json.push_back(row_json(symbols.back(), 1.0 + static_cast<double>(round + i)));
        }
        ASSERT_TRUE(connection->send_text(message("snapshot", rows_json)));
        ASSERT_TRUE(wait_for_symbols(symbols)) << dump();
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            char price[32];
            std::snprintf(price, sizeof price, " %.2f ", 1.0 + static_cast<double>(round + i));
            EXPECT_NE(session->line(static_cast<std::uint16_t>(first_table_row + i)).find(price), std::string::npos)
                << dump();
        }
        expect_responsive();
        if (round == restarts) break;

        auto down = Clock::now();
        server.reset();  // drops the connection without a closing handshake
        ASSERT_TRUE(wait_for_status("Disconnected")) << dump();
        server = std::make_unique<test_support::ws_test::Server>(test_support::ws_test::ServerOptions{.port = port});
        connection = next_connection();
        ASSERT_NE(connection, nullptr) << dump();
        auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(connection->accepted_at() - down);
        shortest = std::min(shortest, gap);
        longest = std::max(longest, gap);
        EXPECT_GE(gap, retry_wait);
    }
    std::printf("restarts survived: %llu, reconnect after %lld..%lld ms\n", static_cast<unsigned long long>(restarts),
                static_cast<long long>(shortest.count()), static_cast<long long>(longest.count()));
}

}  // namespace

}  // namespace tv::shell
