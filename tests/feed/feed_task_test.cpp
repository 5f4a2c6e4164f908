// The feed task's loop as a whole against a server of ours: what ends an
// attempt, what the task asks to wait afterwards, and what it leaves behind.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <boost/system/system_error.hpp>

#include "feed/connect/feed_apply.hpp"
#include "feed/connect/feed_task.hpp"
#include "feed_testing.hpp"
#include "support/ws_test_server.hpp"

namespace tv::feed {

using namespace std::chrono_literals;

namespace {

using Prices = std::map<std::string, double>;
using Duration = std::chrono::steady_clock::duration;

// The pauses the task asked for; it actually waits `taken` instead.
struct PauseLog {
    std::mutex mutex;
    std::vector<Duration> asked;

    std::function<Duration(Duration)> recorder(Duration taken) {
        return [this, taken](Duration wanted) {
            std::lock_guard lock(mutex);
            asked.push_back(wanted);
            return taken;
        };
    }
    std::vector<Duration> snapshot() {
        std::lock_guard lock(mutex);
        return asked;
    }
};

bool wait_for_prices(model::SharedApp& shared, const Prices& expected) {
    return wait_for_app(shared, [&](const model::App& a) {
        if (a.rows.size() != expected.size()) return false;
        for (const auto& [sym, last] : expected) {
            const model::SymbolRow* row = a.rows.find(sym);
            if (row == nullptr || row->last != last) return false;
        }
        return true;
    });
}

// Accepts the task's next connection and answers its handshake.
test_support::ws_test::Connection* open_next(test_support::ws_test::Server& server, model::SharedApp& shared) {
    test_support::ws_test::Connection* next = server.accept();
    if (next == nullptr || !next->accept_handshake()) return nullptr;
    if (!wait_for_app(shared, [](const model::App& a) { return a.connected(); })) return nullptr;
    return next;
}

// The client's sink, throwing when a message or a control frame's payload
// carries "BOOM" before it would apply it.
class BoomSink : public AppFeedSink {
public:
    BoomSink(model::SharedAppHandle app, FeedSink& watcher, std::function<void()> raise)
        : AppFeedSink(std::move(app), &watcher), raise_(std::move(raise)) {}

    void message(MessageBuffer& message, bool decodable) override {
        if (decodable && message.text().find("BOOM") != std::string_view::npos) raise_();
        AppFeedSink::message(message, decodable);
    }
    void control_frame(std::string_view kind, std::string_view payload, bool applied) override {
        if (applied && payload.find("BOOM") != std::string_view::npos) raise_();
        AppFeedSink::control_frame(kind, payload, applied);
    }

private:
    std::function<void()> raise_;
};

// Whatever is thrown while a message is applied, and whichever way the
// message came, the attempt ends as if the connection had dropped: the socket
// is closed, the record says disconnected and keeps its rows, and after the
// pause the next connection's snapshot is applied.
TEST(FeedTask, AnyExceptionWhileApplyingEndsOnlyThatAttempt) {
    struct Case {
        const char* name;
        unsigned opcode;  // how the message carrying "BOOM" arrives
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"std::bad_alloc from a text message", test_support::ws_test::op_text, [] { throw std::bad_alloc(); }},
        {"boost::system::system_error from a ping payload", test_support::ws_test::op_ping,
         [] { throw boost::system::system_error(make_error_code(boost::system::errc::too_many_files_open)); }},
        {"std::length_error from a binary message", test_support::ws_test::op_binary,
         [] { throw std::length_error("rows"); }},
        {"no std::exception at all, from a pong payload", test_support::ws_test::op_pong, [] { throw 42; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test_support::ws_test::Server server;
        ClientRuntime runtime;
        model::SharedAppHandle app = make_shared_app();
        PauseLog pauses;
        FeedTaskSeams seams;
        seams.pause = pauses.recorder(20ms);
        seams.sink = [&test](model::SharedAppHandle shared, FeedSink& watcher) {
            return std::make_unique<BoomSink>(std::move(shared), watcher, test.raise);
        };
        spawn_feed_task(runtime.context(), server.url(), app, seams);

        test_support::ws_test::Connection* first = open_next(server, *app);
        ASSERT_NE(first, nullptr);
        first->send_text(feed_message("snapshot", {feed_row("S1", 1)}));
        ASSERT_TRUE(wait_for_prices(*app, {{"S1", 1}}));

        const std::string boom = feed_message("update", {feed_row("BOOM", 2)});
        ASSERT_LE(boom.size(), 125u) << "fits a control frame";
        ASSERT_TRUE(first->send_frame(test.opcode, boom));
        EXPECT_TRUE(first->wait_closed()) << "the failed attempt drops its connection";
        EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return !a.connected(); }));
        EXPECT_EQ(last_prices(*app), (Prices{{"S1", 1}}));

        test_support::ws_test::Connection* second = open_next(server, *app);
        ASSERT_NE(second, nullptr) << "the task goes on after the pause";
        second->send_text(feed_message("snapshot", {feed_row("S2", 2)}));
        EXPECT_TRUE(wait_for_prices(*app, {{"S2", 2}}));
        EXPECT_EQ(pauses.snapshot(), std::vector<Duration>{feed_retry_wait});
    }
}

// After failed attempts of every kind and after ended connections, cycle after
// cycle, the task asks for the same 5 seconds: no backoff, no jitter.
TEST(FeedTask, AsksForFiveSecondsAfterEveryAttemptWithoutBackoff) {
    test_support::ws_test::Server server;
    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    PauseLog pauses;
    FeedTaskSeams seams;
    seams.pause = pauses.recorder(10ms);
    spawn_feed_task(runtime.context(), server.url(), app, seams);
    for (int cycle = 0; cycle < 3; ++cycle) {
        test_support::ws_test::Connection* refused = server.accept();  // a handshake refused
        ASSERT_NE(refused, nullptr);
        ASSERT_TRUE(refused->read_request());
        refused->send_raw("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        test_support::ws_test::Connection* ended = open_next(server, *app);  // a connection the server drops
        ASSERT_NE(ended, nullptr);
        ended->close();
        ASSERT_TRUE(wait_for_app(*app, [](const model::App& a) { return !a.connected(); }));
    }
    // Then connections refused, with nothing listening any more.
    server.stop_listening();
    const std::size_t before = pauses.snapshot().size();
    ASSERT_TRUE(wait_for_app(*app, [&](const model::App&) { return pauses.snapshot().size() >= before + 4; }));

    std::vector<Duration> asked = pauses.snapshot();
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i], Duration(feed_retry_wait)) << "pause " << i;
    }
}

// Frames a server may not send (RFC 6455): each ends the connection, the rows
// stay, and the task connects again after its pause.
TEST(FeedTask, ProtocolViolationsEndTheConnectionAndKeepTheRows) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string masked_text = std::string("\x81\x82\x01\x02\x03\x04", 6) + std::string{'{' ^ 1, '}' ^ 2};
    const Case cases[] = {
        {"a masked frame", masked_text},
        {"a reserved bit set", std::string("\xc1\x02{}", 4)},
        {"an unknown data opcode", std::string("\x83\x02{}", 4)},
        {"an unknown control opcode", std::string("\x8b\x00", 2)},
        {"a fragmented ping", std::string("\x09\x00", 2)},
        {"a continuation with no message begun", std::string("\x80\x02{}", 4)},
    };
    test_support::ws_test::Server server;
    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    spawn_feed_loop(runtime.context(), server.url(), app, 20ms);
    test_support::ws_test::Connection* connection = open_next(server, *app);
    ASSERT_NE(connection, nullptr);
    connection->send_text(feed_message("snapshot", {feed_row("S1", 1)}));
    ASSERT_TRUE(wait_for_prices(*app, {{"S1", 1}}));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(connection->send_raw(test.bytes));
        std::optional<test_support::ws_test::Frame> reply = connection->read_frame();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->opcode, test_support::ws_test::op_close);
        EXPECT_EQ(reply->payload.substr(0, 2), std::string("\x03\xea", 2)) << "1002: protocol error";
        EXPECT_TRUE(connection->wait_closed());
        EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return !a.connected(); }));
        EXPECT_EQ(last_prices(*app), (Prices{{"S1", 1}}));
        connection = open_next(server, *app);
        ASSERT_NE(connection, nullptr);
    }
}

// A close frame's reason reaches the decoder like any message text: a feed
// message there is applied before the connection ends.
TEST(FeedTask, CloseReasonHoldingAFeedMessageIsApplied) {
    test_support::ws_test::Server server;
    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    spawn_feed_loop(runtime.context(), server.url(), app, 20ms);
    test_support::ws_test::Connection* connection = open_next(server, *app);
    ASSERT_NE(connection, nullptr);
    connection->send_text(feed_message("snapshot", {feed_row("S1", 1)}));
    ASSERT_TRUE(wait_for_prices(*app, {{"S1", 1}}));

    const std::string update =
        "{\"type\":\"update\",\"symbols\":[{\"sym\":\"C\",\"last\":7,\"vol\":1,\"hod\":1,"
        "\"hodc\":0,\"dvol\":1,\"tc\":1,\"vpm\":1}]}";
    ASSERT_LE(update.size(), 123u) << "a close reason holds at most 123 bytes";
    ASSERT_TRUE(connection->send_close(1000, update));
    EXPECT_TRUE(wait_for_prices(*app, {{"S1", 1}, {"C", 7}}));
    EXPECT_TRUE(connection->wait_closed());
    EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return !a.connected(); }));
    EXPECT_NE(open_next(server, *app), nullptr);
}

// The time the feed's changes are dated by; a test sets it.
std::atomic<std::int64_t> test_clock_ms{0};
model::TimePoint test_clock() { return model::TimePoint(std::chrono::milliseconds(test_clock_ms.load())); }

// Only applied rows make the figures younger. The data messages that lost
// rows, or may have, are counted for the open connection, and a new
// connection starts that count again; pings of either kind, and a message of
// a type the client does not know that lists no rows, count as neither.
TEST(FeedTask, RowsAppliedAndDataMessagesThatLostRowsAreCountedApart) {
    test_support::ws_test::Server server;
    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    app->clock = &test_clock;
    test_clock_ms = 1000;
    spawn_feed_loop(runtime.context(), server.url(), app, 20ms);
    test_support::ws_test::Connection* connection = open_next(server, *app);
    ASSERT_NE(connection, nullptr);
    connection->send_text(feed_message("snapshot", {feed_row("S1", 1)}));
    ASSERT_TRUE(wait_for_prices(*app, {{"S1", 1}}));
    auto feed = [&] {
        std::lock_guard lock(app->mutex);
        return app->app.feed;
    };
    EXPECT_EQ(feed().rows_applied, test_clock());
    test_clock_ms = 2000;
    using test_support::ws_test::frame_bytes;
    using test_support::ws_test::op_binary;
    using test_support::ws_test::op_ping;
    using test_support::ws_test::op_text;
    struct Arrival {
        const char* what;
        std::string bytes;
        std::uint64_t lost;  // the count after it
    };
    // In the order sent: each that counts shows that those before it were read.
    const Arrival arrivals[] = {
        {"an empty ping frame", frame_bytes(op_ping, ""), 0},
        {"a ping frame that is no text", frame_bytes(op_ping, std::string("\xff", 1)), 0},
        {"a feed Ping", frame_bytes(op_text, "{\"type\":\"ping\"}"), 0},
        {"a heartbeat of the server's own", frame_bytes(op_text, "{\"type\":\"heartbeat\",\"seq\":7}"), 0},
        {"a binary message that is no text", frame_bytes(op_binary, std::string("\xff\xfe", 2)), 1},
        {"no JSON", frame_bytes(op_text, "not json"), 2},
        {"rows under a misspelt type",
         frame_bytes(op_text, "{\"type\":\"snapshott\",\"symbols\":[{\"sym\":\"S1\",\"last\":9}]}"), 3},
        {"an update with a fractional volume",
         frame_bytes(op_text,
                     "{\"type\":\"update\",\"symbols\":[{\"sym\":\"S1\",\"last\":7,\"vol\":1.5,\"hod\":1,"
                     "\"hodc\":0,\"dvol\":1,\"tc\":1,\"vpm\":1}]}"),
         4},
    };
    for (const Arrival& arrival : arrivals) {
        SCOPED_TRACE(arrival.what);
        ASSERT_TRUE(connection->send_raw(arrival.bytes));
        if (arrival.lost > 0) {
            EXPECT_TRUE(wait_for_app(*app, [&](const model::App& a) { return a.feed.rows_lost == arrival.lost; }));
        }
    }
    EXPECT_EQ(feed().rows_lost, 4u);
    EXPECT_EQ(feed().rows_applied, model::TimePoint(1000ms)) << "nothing since made the figures younger";
    connection->send_text(feed_message("update", {feed_row("M", 10)}));
    ASSERT_TRUE(wait_for_prices(*app, {{"S1", 1}, {"M", 10}}));
    EXPECT_EQ(feed().rows_applied, model::TimePoint(2000ms));

    connection->close();
    ASSERT_NE(open_next(server, *app), nullptr);
    EXPECT_EQ(feed().rows_lost, 0u) << "a new connection counts afresh";
}

// Why the last attempt failed, or the last connection ended, in the few words
// the status line shows.
TEST(FeedTask, KeepsWhyTheLastAttemptEndedInAFewWords) {
    using Script = std::function<void(test_support::ws_test::Connection&)>;
    struct Case {
        const char* what;
        std::function<std::string(test_support::ws_test::Server&)> url;
        Script script;  // what the server does with the connection; none when none comes
        std::string words;
    };
    auto server_url = [](test_support::ws_test::Server& server) { return server.url(); };
    // Opens the WebSocket, then sends `bytes` and waits for the client to close.
    auto after_handshake = [](std::string bytes) -> Script {
        return [bytes](test_support::ws_test::Connection& c) {
            c.accept_handshake();
            c.send_raw(bytes);
            c.wait_closed();
        };
    };
    // A text frame masked as only a client may send it.
    auto masked_text_frame = [](std::string_view payload) {
        const char key[4] = {1, 2, 3, 4};
        std::string frame = {'\x81', static_cast<char>(0x80 | payload.size())};
        frame.append(key, 4);
        for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ key[i % 4]);
        return frame;
    };
    const Case cases[] = {
        {"a closed port", server_url, {}, "connection refused"},
        {"a port that is no number",
         [](test_support::ws_test::Server&) { return "ws://127.0.0.1:abc/ws"; },
         {},
         "port \"abc\" is not a number"},
        {"a port out of range",
         [](test_support::ws_test::Server&) { return "ws://127.0.0.1:65536/ws"; },
         {},
         "port \"65536\" is out of range"},
        {"another scheme",
         [](test_support::ws_test::Server& server) {
             return "http://127.0.0.1:" + std::to_string(server.port()) + "/";
         },
         [](test_support::ws_test::Connection& c) { c.wait_closed(); }, "scheme \"http\" is not ws or wss"},
        {"a path the server does not know", server_url,
         [](test_support::ws_test::Connection& c) {
             c.read_request();
             c.send_raw("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
         },
         "HTTP 404"},
        {"a server that is no HTTP server", server_url,
         [](test_support::ws_test::Connection& c) {
             c.read_request();
             c.send_raw("SSH-2.0-OpenSSH_9.6\r\n");
             c.close();
         },
         "answer is not HTTP"},
        {"closed by the server with a reason holding controls", server_url,
         [](test_support::ws_test::Connection& c) {
             c.accept_handshake();
             c.send_close(1008, "policy\x1b[2J");
         },
         "closed by the server 1008 \"policy?[2J\""},
        {"dropped without a close", server_url,
         [](test_support::ws_test::Connection& c) {
             c.accept_handshake();
             c.close();
         },
         "connection dropped"},
        // The server breaks the protocol, and the client closes.
        {"a masked frame", server_url, after_handshake(masked_text_frame("{}")), "server sent a masked frame"},
        {"a reserved bit set", server_url, after_handshake(std::string("\xc1\x02{}", 4)), "server set a reserved bit"},
        {"a ping over 125 bytes", server_url,
         after_handshake(test_support::ws_test::frame_header(test_support::ws_test::op_ping, 126) +
                         std::string(126, 'p')),
         "server sent a control frame over 125 bytes"},
        {"a continuation with no start", server_url,
         after_handshake(test_support::ws_test::frame_bytes(test_support::ws_test::op_continuation, "{}")),
         "server sent a continuation with no start"},
        {"text that is not UTF-8", server_url,
         after_handshake(test_support::ws_test::frame_bytes(test_support::ws_test::op_text, "caf\xe9")),
         "server sent text that is not UTF-8"},
        {"a close code no one may send", server_url,
         after_handshake(
             test_support::ws_test::frame_bytes(test_support::ws_test::op_close, std::string("\x03\xed", 2))),
         "server sent a close code not allowed"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        test_support::ws_test::Server server({.listening = test.script != nullptr});
        ClientRuntime runtime;
        model::SharedAppHandle app = make_shared_app();
        FeedTaskSeams seams;
        seams.pause = [](Duration) { return 1h; };  // one attempt only
        spawn_feed_task(runtime.context(), test.url(server), app, seams);
        if (test.script) {
            test_support::ws_test::Connection* connection = server.accept();
            ASSERT_NE(connection, nullptr);
            test.script(*connection);
        }
        EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return a.feed.phase == model::FeedPhase::waiting; }));
        std::lock_guard lock(app->mutex);
        EXPECT_EQ(app->app.feed.failure, test.words);
        EXPECT_EQ(app->app.feed.retry_wait, 1h) << "the pause taken";
        EXPECT_FALSE(app->app.connected());
    }
}

// A server that accepts the connection and never answers (a load balancer
// whose backend is down) holds the attempt no longer than the opening limit,
// whichever step it is silent in: the attempt fails as timed out, and after
// the pause the next one begins.
TEST(FeedTask, SilentServerEndsTheAttemptAsTimedOutThenTheNextBegins) {
    struct Case {
        const char* step;
        const char* scheme;
    };
    const Case cases[] = {{"the WebSocket upgrade", "ws"}, {"the TLS handshake", "wss"}};
    constexpr auto limit = 300ms;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.step);
        test_support::ws_test::Server server;
        ClientRuntime runtime;
        model::SharedAppHandle app = make_shared_app();
        PauseLog pauses;
        FeedTaskSeams seams;
        seams.pause = pauses.recorder(500ms);
        seams.opening_limit = limit;
        const auto started = std::chrono::steady_clock::now();
        spawn_feed_task(runtime.context(),
                        std::string(test.scheme) + "://127.0.0.1:" + std::to_string(server.port()) + "/ws", app, seams);
        test_support::ws_test::Connection* silent = server.accept();
        ASSERT_NE(silent, nullptr);
        ASSERT_TRUE(wait_for_app(*app, [](const model::App& a) { return a.feed.phase == model::FeedPhase::waiting; }));
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, limit);
        EXPECT_LT(took, limit + 3s);
        {
            std::lock_guard lock(app->mutex);
            EXPECT_EQ(app->app.feed.failure, "timed out");
        }
        EXPECT_TRUE(silent->wait_closed()) << "the silent connection is released";
        EXPECT_NE(server.accept(), nullptr) << "the next attempt";
        EXPECT_EQ(pauses.snapshot().front(), feed_retry_wait);
    }
}

// This process's TCP socket connected to `port` (the server's end has it as
// its own port instead).
std::optional<int> client_socket_to(std::uint16_t port) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::stoi(entry.path().filename().string());
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.ss_family != AF_INET) continue;
        if (ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port) == port) return fd;
    }
    return std::nullopt;
}

int socket_option(int fd, int level, int name) {
    int value = -1;
    socklen_t size = sizeof value;
    EXPECT_EQ(getsockopt(fd, level, name, &value, &size), 0);
    return value;
}

// A server whose host vanishes without a word is noticed by the system within
// 30 seconds: keepalive probes end the connection after at most that long of
// silence, and so does sent data left unacknowledged. A shorter limit (the
// tests' program asks for one) scales every option with it.
TEST(FeedTask, SocketAsksTheSystemToNoticeASilentPeerWithin30Seconds) {
    struct Case {
        std::chrono::milliseconds limit;
        int idle, interval, probes, user_timeout_ms;
    };
    const Case cases[] = {
        {silent_peer_limit, 10, 5, 3, 25000},  // the program's own
        {5s, 2, 1, 3, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit.count()) + " ms");
        test_support::ws_test::Server server;
        ClientRuntime runtime;
        model::SharedAppHandle app = make_shared_app();
        spawn_feed_loop(runtime.context(), server.url(), app, 20ms, c.limit);
        ASSERT_NE(open_next(server, *app), nullptr);
        std::optional<int> fd = client_socket_to(server.port());
        ASSERT_TRUE(fd.has_value());

        EXPECT_EQ(socket_option(*fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        const int idle = socket_option(*fd, IPPROTO_TCP, TCP_KEEPIDLE);
        const int interval = socket_option(*fd, IPPROTO_TCP, TCP_KEEPINTVL);
        const int probes = socket_option(*fd, IPPROTO_TCP, TCP_KEEPCNT);
        const int user_timeout_ms = socket_option(*fd, IPPROTO_TCP, TCP_USER_TIMEOUT);
        EXPECT_EQ(idle, c.idle);
        EXPECT_EQ(interval, c.interval);
        EXPECT_EQ(probes, c.probes);
        EXPECT_EQ(user_timeout_ms, c.user_timeout_ms);
        EXPECT_LE(idle + interval * probes, 30);
        EXPECT_LE(user_timeout_ms, 30000);
    }
}

}  // namespace

}  // namespace tv::feed
