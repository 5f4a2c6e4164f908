// Memory running out inside the WebSocket layer's own read (its buffer growing
// for a large message) throws out of a handler of the runtime, past every
// coroutine. The program's runtime survives it, and the feed task takes it for
// a failed read: the connection is dropped, the record says disconnected and
// keeps its rows, and after the pause the task connects again.
//
// This file replaces the global allocation functions of the test program with
// ones that can be told to fail the next allocation of at least some size;
// they otherwise pass everything to malloc.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "feed/connect/feed_task.hpp"
#include "feed/connect/runtime.hpp"
#include "feed_testing.hpp"
#include "support/replaced_allocation.hpp"
#include "support/ws_test_server.hpp"

namespace {

// The next allocation of at least this many bytes fails; 0: none does. The
// test's own thread, which sends the server's bytes, is spared.
std::atomic<std::size_t> fail_from_size{0};
thread_local bool spared = false;

}  // namespace

void* test_allocate(std::size_t size) {
    std::size_t limit = fail_from_size.load(std::memory_order_relaxed);
    if (limit != 0 && size >= limit && !spared && fail_from_size.compare_exchange_strong(limit, 0)) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

namespace tv::feed {

namespace {

using Prices = std::map<std::string, double>;
using Duration = std::chrono::steady_clock::duration;

test_support::ws_test::Connection* open_next_connection(test_support::ws_test::Server& server,
                                                        model::SharedApp& shared) {
    test_support::ws_test::Connection* next = server.accept();
    if (next == nullptr || !next->accept_handshake()) return nullptr;
    if (!wait_for_app(shared, [](const model::App& a) { return a.connected(); })) return nullptr;
    return next;
}

TEST(FeedTaskMemory, AllocationFailingInsideTheWebSocketReadEndsOnlyThatConnection) {
    test_support::ws_test::Server server;
    auto runtime = Runtime::create();
    ASSERT_TRUE(runtime) << runtime.error().message;
    model::SharedAppHandle app = make_shared_app();
    std::atomic<int> pauses{0};
    FeedTaskSeams seams;
    seams.pause = [&pauses](Duration asked) {
        EXPECT_EQ(asked, Duration(feed_retry_wait));
        ++pauses;
        return Duration(std::chrono::milliseconds(20));
    };
    spawn_feed_task(runtime.value()->context(), server.url(), app, seams);

    test_support::ws_test::Connection* first = open_next_connection(server, *app);
    ASSERT_NE(first, nullptr);
    first->send_text(feed_message("snapshot", {feed_row("S1", 1)}));
    ASSERT_TRUE(wait_for_app(*app, [](const model::App& a) { return a.rows.size() == 1; }));

    // A 4 MiB message, read 64 KiB at a time: the read buffer makes room for
    // a piece inside the WebSocket layer's own handler.
    std::string big = feed_message("update", {feed_row("BIG", 2)});
    big.resize(4u << 20, ' ');
    const std::string frame = test_support::ws_test::frame_bytes(test_support::ws_test::op_text, big);
    spared = true;
    fail_from_size = 64u << 10;
    first->send_raw(frame);  // the client may drop the connection before it has all
    EXPECT_TRUE(first->wait_closed()) << "the failed read drops its connection";
    EXPECT_EQ(fail_from_size.load(), 0u) << "an allocation failed";
    fail_from_size = 0;
    EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return !a.connected(); }));
    EXPECT_EQ(last_prices(*app), (Prices{{"S1", 1}}));

    test_support::ws_test::Connection* second = open_next_connection(server, *app);
    ASSERT_NE(second, nullptr) << "the task goes on after the pause";
    second->send_text(feed_message("snapshot", {feed_row("S2", 2)}));
    EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return a.rows.find("S2") != nullptr; }));
    EXPECT_EQ(pauses.load(), 1);
    runtime.value()->shutdown();
}

}  // namespace

}  // namespace tv::feed
