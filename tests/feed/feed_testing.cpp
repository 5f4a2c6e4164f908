/*
 * Helpers the feed tests share: a client runtime that runs an io_context on two worker threads, a
 * fresh shared app record, polling waits and reads taken under the record's mutex, and a single
 * bounded feed session run on the runtime. A test builds the runtime and the record first, spawns
 * its work on `context()`, then observes the record only through these locked helpers while the
 * workers change it.
 */
#include "feed_testing.hpp"

#include <future>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "feed/connect/feed_apply.hpp"
#include "feed/connect/runtime.hpp"

namespace tv::feed {

using namespace std::chrono_literals;

ClientRuntime::ClientRuntime() : context_(std::make_unique<boost::asio::io_context>()) {
    for (int i = 0; i < 2; ++i) {
        // Each worker holds a work guard, so its run does not return when the context is idle
        // between tasks; only `stop()` ends it.
        workers_.emplace_back([context = context_.get()] {
            auto work = boost::asio::make_work_guard(*context);
            run_until_stopped(*context);
        });
    }
}

ClientRuntime::~ClientRuntime() { shutdown(); }

std::chrono::milliseconds ClientRuntime::shutdown() {
    auto start = std::chrono::steady_clock::now();
    // The null check lets `shutdown` run twice, as it does when the destructor follows an explicit
    // call: the second call finds no context and no workers.
    if (context_) context_->stop();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    // Reset only after the joins, so no worker is still running a handler when the context and its
    // pending tasks are destroyed.
    context_.reset();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

model::SharedAppHandle make_shared_app() {
    auto shared = std::make_shared<model::SharedApp>();
    shared->app = model::App::create(50);
    return shared;
}

bool wait_for_app(model::SharedApp& shared, const std::function<bool(const model::App&)>& condition,
                  std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            // The lock is dropped before sleeping so feed threads can change the record between
            // polls; the condition is checked at least once even with a zero timeout.
            std::lock_guard lock(shared.mutex);
            if (condition(shared.app)) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
}

std::map<std::string, double> last_prices(model::SharedApp& shared) {
    std::lock_guard lock(shared.mutex);
    std::map<std::string, double> prices;
    for (const model::SymbolRow& row : shared.app.rows) prices[row.sym] = row.last;
    return prices;
}

bool is_connected(model::SharedApp& shared) {
    std::lock_guard lock(shared.mutex);
    return shared.app.connected();
}

namespace {

// The session with the client's sink, which it keeps for as long as it runs:
// a session that outlasts the wait still has it.
boost::asio::awaitable<SessionEnd> session_owning_sink(std::string url, std::shared_ptr<AppFeedSink> sink) {
    // The coroutine frame holds the shared sink, so a session still running after `run_session`
    // gave up does not use a destroyed sink.
    co_return co_await run_feed_session(std::move(url), *sink);
}

}  // namespace

SessionEnd run_session(ClientRuntime& runtime, const std::string& url, model::SharedAppHandle app,
                       std::chrono::milliseconds timeout, bool* finished, FeedSink* observer) {
    std::future<SessionEnd> end = boost::asio::co_spawn(
        runtime.context(), session_owning_sink(url, std::make_shared<AppFeedSink>(std::move(app), observer)),
        boost::asio::use_future);
    bool done = end.wait_for(timeout) == std::future_status::ready;
    // With `finished` given, the caller judges the timeout; otherwise a timeout fails the test.
    if (finished != nullptr) {
        *finished = done;
    } else {
        EXPECT_TRUE(done) << "the attempt on " << url << " did not end within " << timeout.count() << " ms";
    }
    return done ? end.get() : SessionEnd{};
}

}  // namespace tv::feed
