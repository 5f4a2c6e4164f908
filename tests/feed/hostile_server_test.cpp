#include <future>
#include <string>

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "feed/connect/feed_error.hpp"
#include "feed/connect/feed_resolve.hpp"
#include "feed/connect/feed_task.hpp"
#include "feed_testing.hpp"
#include "support/ws_test_server.hpp"

namespace tv::feed {

using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t MiB = 1u << 20;

// Opens one connection through the feed task's own session code.
// Guards against a hang: a message of 64 MiB under AddressSanitizer on two
// cores busy with other tests and a build has taken over 30 s to arrive and
// be applied.
constexpr std::chrono::milliseconds attempt_bound = 120000ms;

struct OpenSession {
    explicit OpenSession(test_support::ws_test::Server& server) {
        end = std::async(std::launch::async,
                         [this, &server] { return run_session(runtime, server.url(), app, attempt_bound); });
        connection = server.accept();
        if (connection == nullptr || !connection->accept_handshake()) return;
        wait_for_app(*app, [](const model::App& a) { return a.connected(); });
    }

    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    std::future<SessionEnd> end;
    test_support::ws_test::Connection* connection = nullptr;
};

std::string padded_update(std::uint64_t size) {
    std::string text = feed_message("update", {feed_row("BIG", 1)});
    text.resize(size, ' ');
    return text;
}

// Sends `text` as one message in frames of at most `frame` bytes.
std::string fragmented(const std::string& text, std::uint64_t frame) {
    std::string bytes;
    for (std::uint64_t at = 0; at < text.size(); at += frame) {
        bool last = at + frame >= text.size();
        bytes += test_support::ws_test::frame_bytes(
            at == 0 ? test_support::ws_test::op_text : test_support::ws_test::op_continuation,
            std::string_view(text).substr(at, frame), last);
    }
    return bytes;
}

TEST(SizeLimits, LargestMessageAndFramePassOneByteMoreEndsTheConnection) {
    test_support::ws_test::Server server;
    {
        SCOPED_TRACE("64 MiB in four frames of 16 MiB");
        OpenSession session(server);
        ASSERT_NE(session.connection, nullptr);
        session.connection->timeout = attempt_bound;
        ASSERT_TRUE(session.connection->send_raw(fragmented(padded_update(64 * MiB), 16 * MiB)));
        EXPECT_TRUE(wait_for_app(
            *session.app, [](const model::App& a) { return a.rows.contains("BIG"); }, attempt_bound));
        EXPECT_TRUE(is_connected(*session.app));
        session.connection->close();
        EXPECT_TRUE(session.end.get().opened);
    }
    struct Case {
        const char* name;
        std::string bytes;
        FeedError error;
    };
    const Case cases[] = {
        {"a frame header announcing 16 MiB + 1",
         test_support::ws_test::frame_header(test_support::ws_test::op_binary, 16 * MiB + 1), FeedError::frame_too_big},
        {"a frame header announcing 2^63 - 1",
         test_support::ws_test::frame_header(test_support::ws_test::op_text, (1ull << 63) - 1),
         FeedError::frame_too_big},
        {"a continuation frame over 16 MiB",
         test_support::ws_test::frame_bytes(test_support::ws_test::op_text, "{", false) +
             test_support::ws_test::frame_header(test_support::ws_test::op_continuation, 16 * MiB + 1),
         FeedError::frame_too_big},
        {"64 MiB + 1 in frames of 8 MiB", fragmented(padded_update(64 * MiB + 1), 8 * MiB), FeedError::message_too_big},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        OpenSession session(server);
        ASSERT_NE(session.connection, nullptr);
        session.connection->timeout = attempt_bound;
        session.connection->send_raw(test.bytes);
        EXPECT_TRUE(session.connection->wait_closed());
        SessionEnd end = session.end.get();
        EXPECT_TRUE(end.opened);
        EXPECT_EQ(end.error, make_error_code(test.error)) << end.error.message();
        EXPECT_FALSE(is_connected(*session.app));
        EXPECT_TRUE(last_prices(*session.app).empty());
    }
}

// A message that never ends: continuation frames without a final one.
TEST(HostileServer, EndlessMessageIsCutAtTheMessageLimit) {
    test_support::ws_test::Server server;
    OpenSession session(server);
    ASSERT_NE(session.connection, nullptr);
    session.connection->send_raw(test_support::ws_test::frame_bytes(test_support::ws_test::op_text, "[", false));
    session.connection->flood(
        test_support::ws_test::frame_bytes(test_support::ws_test::op_continuation, std::string(MiB, ' '), false));
    ASSERT_EQ(session.end.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(session.end.get().error, make_error_code(FeedError::message_too_big));
    EXPECT_LT(session.connection->flooded_bytes(), 80 * MiB);
}

// Handshake answers that never end or never make sense fail the attempt
// without marking the connection open and without waiting for the server.
TEST(HostileServer, EndlessOrHugeHandshakeAnswersFailTheAttempt) {
    struct Case {
        const char* name;
        std::string first;  // sent once
        std::string flood;  // then sent forever
    };
    static constexpr char garbage[] = "\x00\xff\x13\x37 not HTTP at all \x7f";
    const Case cases[] = {
        {"garbage bytes", "", std::string(garbage, sizeof garbage - 1)},
        {"endless header lines", "HTTP/1.1 101 Switching Protocols\r\n", "X-Padding: aaaaaaaaaaaaaaaaaaaaaaaa\r\n"},
        {"a 1 MiB header", "HTTP/1.1 101 Switching Protocols\r\nX-Huge: " + std::string(MiB, 'h') + "\r\n\r\n", ""},
        {"an endless status line", "HTTP/1.1 101 ", "Switching "},
    };
    test_support::ws_test::Server server;
    ClientRuntime runtime;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        model::SharedAppHandle app = make_shared_app();
        std::future<SessionEnd> end =
            std::async(std::launch::async, [&] { return run_session(runtime, server.url(), app, 10000ms); });
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(connection->read_request());
        if (!test.first.empty()) connection->send_raw(test.first);
        if (!test.flood.empty()) connection->flood(test.flood);
        SessionEnd result = end.get();
        EXPECT_FALSE(result.opened);
        EXPECT_TRUE(result.error);
        EXPECT_FALSE(is_connected(*app));
        if (!test.flood.empty()) {
            EXPECT_LT(connection->flooded_bytes(), 4 * MiB);
        }
    }
}

// A shutdown that waited for the stuck attempt would never end (or, for the
// name lookup below, end after its 10 s); a few seconds leaves room for two
// cores busy with sanitized tests, which once held one 1.5 s.
constexpr std::chrono::milliseconds prompt_shutdown = 5000ms;

// Nothing in the task has a timeout of its own, so a server that never
// answers holds an attempt open; quitting must still be prompt.
TEST(HostileServer, ShuttingTheRuntimeDownCancelsAStuckAttemptPromptly) {
    struct Case {
        const char* name;
        std::string scheme;
        bool answer_request;
    };
    const Case cases[] = {
        {"silent after TCP accept", "ws", false},
        {"silent during the TLS handshake", "wss", false},
        {"silent after the request", "ws", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test_support::ws_test::Server server;
        ClientRuntime runtime;
        model::SharedAppHandle app = make_shared_app();
        spawn_feed_task(runtime.context(), test.scheme + "://127.0.0.1:" + std::to_string(server.port()) + "/ws", app);
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        if (test.answer_request) {
            ASSERT_TRUE(connection->read_request());
        }
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(is_connected(*app));

        std::chrono::milliseconds took = runtime.shutdown();
        EXPECT_LT(took, prompt_shutdown);
        EXPECT_TRUE(connection->wait_closed()) << "shutting down drops the connection";
        EXPECT_EQ(app.use_count(), 1) << "the task let go of the record";
    }
}

// The name lookup blocks a thread of its own; shutting down does not wait for it.
TEST(HostileServer, ShuttingDownDoesNotWaitForANameLookup) {
    ClientRuntime runtime;
    std::promise<void> started;
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto slow_lookup = [&started, released](const std::string&, std::uint16_t) {
        started.set_value();
        released.wait_for(10s);
        return std::vector<boost::asio::ip::tcp::endpoint>{};
    };
    boost::asio::co_spawn(runtime.context(), resolve_detached("slow.test", 80, slow_lookup), boost::asio::detached);
    ASSERT_EQ(started.get_future().wait_for(5s), std::future_status::ready);
    std::chrono::milliseconds took = runtime.shutdown();
    EXPECT_LT(took, prompt_shutdown);
    release->set_value();  // the lookup thread ends on its own, touching nothing of the runtime
    std::this_thread::sleep_for(50ms);
}

}  // namespace

}  // namespace tv::feed
