#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "feed/connect/feed_task.hpp"
#include "feed_testing.hpp"
#include "support/ws_test_server.hpp"

namespace tv::feed {

using namespace std::chrono_literals;

namespace {

using Prices = std::map<std::string, double>;
constexpr auto retry_wait = 100ms;

// A feed task with a short retry wait, connected to a server of ours.
class OpenFeed : public ::testing::Test {
protected:
    void SetUp() override {
        spawn_feed_loop(runtime.context(), server.url(), app, retry_wait);
        connection = open_next();
        ASSERT_NE(connection, nullptr);
    }

    test_support::ws_test::Connection* open_next() {
        test_support::ws_test::Connection* next = server.accept();
        if (next == nullptr || !next->accept_handshake()) return nullptr;
        if (!wait_for_app(*app, [](const model::App& a) { return a.connected(); })) return nullptr;
        return next;
    }

    bool wait_for_prices(const Prices& expected) {
        bool reached = wait_for_app(*app, [&](const model::App& a) {
            if (a.rows.size() != expected.size()) return false;
            for (const auto& [sym, last] : expected) {
                const model::SymbolRow* row = a.rows.find(sym);
                if (row == nullptr || row->last != last) return false;
            }
            return true;
        });
        EXPECT_TRUE(reached) << "rows did not reach the expected set";
        return reached;
    }

    test_support::ws_test::Server server;
    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    test_support::ws_test::Connection* connection = nullptr;
};

TEST_F(OpenFeed, SnapshotUpdateAndSnapshotReplacingLeaveTheViewStateAlone) {
    const model::ViewState view{.search_mode = true, .search = "AB", .tab = 3, .scroll = 7, .details = "S1"};
    {
        std::lock_guard lock(app->mutex);
        app->app.view = view;
    }
    connection->send_text(feed_message("snapshot", {feed_row("S1", 1), feed_row("S2", 2)}));
    wait_for_prices({{"S1", 1}, {"S2", 2}});
    connection->send_text(feed_message("update", {feed_row("S2", 20), feed_row("S3", 3), feed_row("S3", 30)}));
    wait_for_prices({{"S1", 1}, {"S2", 20}, {"S3", 30}});
    connection->send_text(feed_message("snapshot", {feed_row("S4", 4)}));
    wait_for_prices({{"S4", 4}});

    std::lock_guard lock(app->mutex);
    EXPECT_EQ(app->app.view, view);
    EXPECT_TRUE(app->app.connected());
}

// Every message that cannot be used is skipped and the connection stays: the
// valid binary update sent last arrives on the same connection, on top of the
// first snapshot.
TEST_F(OpenFeed, UnusableMessagesAreSkippedAndBinaryFeedMessagesApplied) {
    connection->send_text(feed_message("snapshot", {feed_row("S1", 1)}));
    wait_for_prices({{"S1", 1}});

    connection->send_text("{\"type\":\"snapshot\",\"symbols\":[");                                   // not JSON
    connection->send_text(feed_message("snapshot", {feed_row("S2", 2), "{\"sym\":1}"}));             // bad second row
    connection->send_text("{\"type\":\"ping\"}");                                                    // a feed ping
    connection->send_text(std::string(200000, '[') + std::string(200000, ']'));                      // far too deep
    connection->send_binary("\xff\xfe{\"type\":\"snapshot\",\"symbols\":[]}");                       // invalid UTF-8
    connection->send_binary(std::string("{\"type\":\"snapshot\",\"symbols\":[]}\xed\xa0\x80", 35));  // a surrogate
    connection->send_frame(test_support::ws_test::op_pong, "");                                      // unasked pong
    connection->send_binary(feed_message("update", {feed_row("S9", 9)}));

    wait_for_prices({{"S1", 1}, {"S9", 9}});
    EXPECT_TRUE(is_connected(*app));
    EXPECT_EQ(server.accepted_count(), 1u);
}

TEST_F(OpenFeed, MessagesSplitIntoFramesAreJoined) {
    std::string text = feed_message("snapshot", {feed_row("S1", 1), feed_row("S2", 2)});
    connection->send_frame(test_support::ws_test::op_text, text.substr(0, 10), false);
    connection->send_ping("between the frames");
    connection->send_frame(test_support::ws_test::op_continuation, text.substr(10, 30), false);
    connection->send_frame(test_support::ws_test::op_continuation, text.substr(40), true);
    wait_for_prices({{"S1", 1}, {"S2", 2}});
}

// Messages of more than a megabyte are decoded as they arrive: a snapshot of
// the usual shape, one the general decoder reads (a key beside the rows, sent
// in frames with a ping between), and one that is rejected and changes nothing.
TEST_F(OpenFeed, LargeMessagesAreDecodedAsTheyArrive) {
    const auto market = [](const std::string& prefix, int count, Prices& prices) {
        std::vector<std::string> rows;
        for (int i = 0; i < count; ++i) {
            rows.push_back(feed_row(prefix + std::to_string(i), i));
            prices[prefix + std::to_string(i)] = i;
        }
        return feed_message("snapshot", rows);
    };
    Prices first;
    const std::string usual = market("A", 20000, first);
    ASSERT_GT(usual.size(), 1u << 20);
    connection->send_text(usual);
    wait_for_prices(first);

    Prices second;
    std::string unusual = market("B", 15000, second);
    unusual.insert(unusual.size() - 1, R"(,"seq":1)");
    const std::size_t third = unusual.size() / 3;
    connection->send_frame(test_support::ws_test::op_text, unusual.substr(0, third), false);
    connection->send_ping("between the frames");
    connection->send_frame(test_support::ws_test::op_continuation, unusual.substr(third, third), false);
    connection->send_frame(test_support::ws_test::op_continuation, unusual.substr(2 * third), true);
    wait_for_prices(second);

    std::string rejected = usual;
    rejected.replace(rejected.rfind(R"("vol":)"), 6, R"("vol":"1")");
    connection->send_binary(rejected);
    connection->send_text(feed_message("update", {feed_row("B1", -1)}));
    second["B1"] = -1;
    wait_for_prices(second);
}

TEST_F(OpenFeed, PingIsAnsweredWithPongOfTheSamePayload) {
    connection->send_text(feed_message("snapshot", {feed_row("S1", 1)}));
    wait_for_prices({{"S1", 1}});

    ASSERT_TRUE(connection->send_ping("are you there"));
    std::optional<test_support::ws_test::Frame> pong = connection->read_frame();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->opcode, test_support::ws_test::op_pong);
    EXPECT_TRUE(pong->masked);
    EXPECT_TRUE(pong->fin);
    EXPECT_EQ(pong->payload, "are you there");
    EXPECT_EQ(last_prices(*app), (Prices{{"S1", 1}}));
}

// Control-frame payloads go to the decoder like messages do, so a ping that
// carries a whole feed message is applied (and still answered).
TEST_F(OpenFeed, PingPayloadHoldingAFeedMessageIsApplied) {
    std::string update =
        "{\"type\":\"update\",\"symbols\":[{\"sym\":\"P\",\"last\":5,\"vol\":1,\"hod\":1,"
        "\"hodc\":0,\"dvol\":1,\"tc\":1,\"vpm\":1}]}";
    ASSERT_LE(update.size(), 125u);
    ASSERT_TRUE(connection->send_ping(update));
    wait_for_prices({{"P", 5}});
    std::optional<test_support::ws_test::Frame> pong = connection->read_frame();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->payload, update);
}

TEST_F(OpenFeed, ServerCloseEndsTheConnectionKeepsRowsAndTheNextAttemptWaits) {
    connection->send_text(feed_message("snapshot", {feed_row("S1", 1), feed_row("S2", 2)}));
    wait_for_prices({{"S1", 1}, {"S2", 2}});

    // Read the clock before the close goes out: the client's wait may start
    // as soon as the frame is written, before this thread runs again.
    auto closed_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(connection->send_close(1001, "going away"));
    std::optional<test_support::ws_test::Frame> reply = connection->read_frame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->opcode, test_support::ws_test::op_close);
    EXPECT_EQ(reply->payload.substr(0, 2), std::string("\x03\xe9", 2)) << "the reply echoes the status code";
    EXPECT_TRUE(connection->wait_closed()) << "the client drops the socket after the closing handshake";
    EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return !a.connected(); }));
    EXPECT_EQ(last_prices(*app), (Prices{{"S1", 1}, {"S2", 2}}));

    // Old rows stay until the new connection's first snapshot; updates before
    // it land on top of them.
    test_support::ws_test::Connection* next = open_next();
    ASSERT_NE(next, nullptr);
    EXPECT_GE(next->accepted_at() - closed_at, retry_wait);
    next->send_text(feed_message("update", {feed_row("S3", 3)}));
    wait_for_prices({{"S1", 1}, {"S2", 2}, {"S3", 3}});
    next->send_text(feed_message("snapshot", {feed_row("S5", 5)}));
    wait_for_prices({{"S5", 5}});
}

TEST_F(OpenFeed, AbruptDropMidMessageKeepsRowsAndReconnects) {
    connection->send_text(feed_message("snapshot", {feed_row("S1", 1)}));
    wait_for_prices({{"S1", 1}});
    connection->send_raw(test_support::ws_test::frame_header(test_support::ws_test::op_text, 1000) +
                         "{\"type\":\"snap");
    connection->close();
    EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return !a.connected(); }));
    EXPECT_NE(open_next(), nullptr);
    EXPECT_EQ(last_prices(*app), (Prices{{"S1", 1}}));
}

// Text must be UTF-8 on the wire; a text message that is not breaks the
// protocol and ends the connection, unlike a binary one.
TEST_F(OpenFeed, InvalidUtf8TextEndsTheConnectionAndKeepsRows) {
    connection->send_text(feed_message("snapshot", {feed_row("S1", 1)}));
    wait_for_prices({{"S1", 1}});
    connection->send_text("{\"type\":\"ping\",\"x\":\"\xff\"}");
    std::optional<test_support::ws_test::Frame> reply = connection->read_frame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->opcode, test_support::ws_test::op_close);
    EXPECT_EQ(reply->payload.substr(0, 2), std::string("\x03\xef", 2)) << "1007: invalid payload data";
    EXPECT_TRUE(connection->wait_closed());
    EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return !a.connected(); }));
    EXPECT_NE(open_next(), nullptr);
    EXPECT_EQ(last_prices(*app), (Prices{{"S1", 1}}));
}

// The cell layer draws control characters as "�"; the record keeps the
// texts exactly as the server sent them.
TEST_F(OpenFeed, ControlCharactersInTextsReachTheRecordUnchanged) {
    std::string row =
        "{\"sym\":\"\\u001b[2JX\",\"name\":\"\\u001b]0;title\\u0007\",\"sector\":\"\\r\\n\\u009b31m\","
        "\"last\":1,\"vol\":1,\"hod\":1,\"hodc\":0,\"dvol\":1,\"tc\":1,\"vpm\":1}";
    connection->send_text(feed_message("snapshot", {row}));
    ASSERT_TRUE(wait_for_app(*app, [](const model::App& a) { return a.rows.size() == 1; }));
    std::lock_guard lock(app->mutex);
    const model::SymbolRow* stored = app->app.rows.find("\x1b[2JX");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->name, "\x1b]0;title\x07");
    EXPECT_EQ(stored->sector,
              "\r\n\xc2\x9b"
              "31m");
}

TEST(FeedTask, ServerDownAtStartIsRetriedUntilItComesUp) {
    // Bound but not listening: every attempt is refused, and the port stays ours.
    test_support::ws_test::Server server({.listening = false});
    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    spawn_feed_loop(runtime.context(), server.url(), app, retry_wait);
    std::this_thread::sleep_for(4 * retry_wait);
    EXPECT_FALSE(is_connected(*app));

    server.start_listening();
    test_support::ws_test::Connection* connection = server.accept(2000ms);
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->accept_handshake());
    EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return a.connected(); }));
}

// The one test that sits through the real wait.
TEST(FeedTask, NextAttemptComesFiveSecondsAfterTheConnectionEnds) {
    test_support::ws_test::Server server;
    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    spawn_feed_task(runtime.context(), server.url(), app);
    test_support::ws_test::Connection* first = server.accept();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->accept_handshake());
    ASSERT_TRUE(wait_for_app(*app, [](const model::App& a) { return a.connected(); }));

    auto dropped_at = std::chrono::steady_clock::now();
    first->close();
    ASSERT_TRUE(wait_for_app(*app, [](const model::App& a) { return !a.connected(); }));
    test_support::ws_test::Connection* second = server.accept(8000ms);
    ASSERT_NE(second, nullptr);
    auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(second->accepted_at() - dropped_at);
    std::cout << "reconnect gap: " << gap.count() << " ms\n";
    EXPECT_GE(gap, 5000ms);
    EXPECT_LT(gap, 6000ms);
}

}  // namespace

}  // namespace tv::feed
