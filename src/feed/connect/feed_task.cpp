#include "feed/connect/feed_task.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "feed/connect/attempt_failure.hpp"
#include "feed/connect/feed_apply.hpp"
#include "feed/connect/feed_session.hpp"

namespace asio = boost::asio;

namespace tv::feed {

namespace {

// How an attempt run apart from the loop ended, and a timer the loop waits on
// until it has. Both live on the task's strand.
struct AttemptWatch {
    explicit AttemptWatch(const asio::any_io_executor& executor)
        : ended(executor, std::chrono::steady_clock::time_point::max()) {}

    asio::steady_timer ended;
    bool over = false;
    bool lock_failed = false;
    // Why the attempt ended, in the status line's words.
    std::string failure = "connection failed";
};

// Marks the attempt over when its coroutine frame goes, however it goes: after
// it returned or threw, and also when a handler inside the WebSocket layer
// threw out of the runtime (memory running out in a read), which destroys the
// coroutines waiting in that read without resuming them.
struct AttemptEnd {
    std::shared_ptr<AttemptWatch> watch;

    ~AttemptEnd() {
        watch->over = true;
        try {
            watch->ended.cancel();
        } catch (...) {
            // Cancelling never fails on a live runtime; a runtime shutting
            // down resumes nothing anyway.
        }
    }
};

// One attempt. Whatever goes wrong in it (memory running out while rows are
// applied or inside a read, an exception type of some library) ends it the
// way a dropped connection does: the connection released, the rows as they
// were. Only a lock failure is reported, through the watch.
asio::awaitable<void> watched_attempt(std::string url, model::SharedAppHandle app, FeedTaskSeams seams,
                                      std::shared_ptr<AttemptWatch> watch) {
    AttemptEnd end{watch};
    try {
        AttemptFailure failure;
        std::unique_ptr<FeedSink> sink =
            seams.sink ? seams.sink(app, failure) : std::make_unique<AppFeedSink>(app, &failure);
        const SessionEnd session = co_await run_feed_session(url, *sink, seams.silence_limit, seams.opening_limit);
        watch->failure = failure.words(url, session.error);
    } catch (const StateLockFailure&) {
        watch->lock_failed = true;
    } catch (...) {}
}

// Runs one attempt as a coroutine of its own on the task's strand and waits
// until it is over: an attempt that vanishes takes only itself with it.
// Gives why it ended; nothing when the state mutex could not be taken.
asio::awaitable<std::optional<std::string>> run_attempt(const std::string& url, const model::SharedAppHandle& app,
                                                        const FeedTaskSeams& seams) {
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    auto watch = std::make_shared<AttemptWatch>(executor);
    asio::co_spawn(executor, watched_attempt(url, app, seams, watch), asio::detached);
    if (!watch->over) {
        boost::system::error_code ignored;
        co_await watch->ended.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
    if (watch->lock_failed) co_return std::nullopt;
    co_return std::move(watch->failure);
}

asio::awaitable<void> feed_loop(std::string url, model::SharedAppHandle app, FeedTaskSeams seams) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    try {
        for (;;) {
            try {
                note_attempt_begun(*app);
                std::optional<std::string> failure = co_await run_attempt(url, app, seams);
                if (!failure) co_return;
                const auto pause = seams.pause ? seams.pause(feed_retry_wait) : feed_retry_wait;
                // Also marks closed a connection that an attempt that vanished left marked open.
                note_attempt_ended(*app, std::move(*failure), pause);
                timer.expires_after(pause);
                boost::system::error_code ignored;
                co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
            } catch (const StateLockFailure&) {
                throw;
            } catch (...) {
                // Memory ran out between attempts: the next one tries again.
            }
        }
    } catch (const StateLockFailure&) {
        // The mutex could not be taken: the task ends, the rest runs on.
    }
}

}  // namespace

void spawn_feed_task(asio::io_context& context, std::string url, model::SharedAppHandle app, FeedTaskSeams seams) {
    // Connecting from the start, before the task first runs; the task finds
    // out for itself should the mutex not be taken.
    try {
        note_attempt_begun(*app);
    } catch (const StateLockFailure&) {}
    // The runtime has several worker threads; the strand keeps the task's
    // stream operations (a read and the pong or close reply it writes) from
    // ever running on two of them at once.
    asio::co_spawn(asio::make_strand(context), feed_loop(std::move(url), std::move(app), std::move(seams)),
                   asio::detached);
}

void spawn_feed_loop(asio::io_context& context, std::string url, model::SharedAppHandle app,
                     std::chrono::steady_clock::duration retry_wait, std::chrono::milliseconds silence_limit,
                     std::chrono::milliseconds opening_limit) {
    FeedTaskSeams seams;
    seams.pause = [retry_wait](std::chrono::steady_clock::duration) { return retry_wait; };
    seams.silence_limit = silence_limit;
    seams.opening_limit = opening_limit;
    spawn_feed_task(context, std::move(url), std::move(app), std::move(seams));
}

}  // namespace tv::feed
