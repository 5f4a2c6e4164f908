#include "feed/connect/feed_task.hpp"

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "feed/connect/feed_apply.hpp"

namespace asio = boost::asio;

namespace tv::feed {

namespace {

// One attempt. Whatever else goes wrong in it (memory running out while rows
// are applied, an exception type of some library) ends the attempt the way a
// dropped connection does: false, the connection already released, the rows
// as they were. Only a lock failure goes on up.
asio::awaitable<bool> attempt_ended_normally(const std::string& url, const model::SharedAppHandle& app,
                                             const MessageHook& before_apply) {
    try {
        co_await run_feed_session(url, app, before_apply);
        co_return true;
    } catch (const StateLockFailure&) {
        throw;
    } catch (...) {
        co_return false;
    }
}

asio::awaitable<void> feed_loop(std::string url, model::SharedAppHandle app, FeedTaskSeams seams) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    try {
        for (;;) {
            set_connected(*app, false);
            // A session marks itself connected and disconnected and drops its
            // connection before it returns; every outcome waits the same.
            if (!co_await attempt_ended_normally(url, app, seams.before_apply)) set_connected(*app, false);
            timer.expires_after(seams.pause ? seams.pause(feed_retry_wait) : feed_retry_wait);
            boost::system::error_code ignored;
            co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
        }
    } catch (const StateLockFailure&) {
        // The mutex could not be taken: the task ends, the rest runs on.
    }
}

}  // namespace

void spawn_feed_task(asio::io_context& context, std::string url, model::SharedAppHandle app, FeedTaskSeams seams) {
    // The runtime has several worker threads; the strand keeps the task's
    // stream operations (a read and the pong or close reply it writes) from
    // ever running on two of them at once.
    asio::co_spawn(asio::make_strand(context), feed_loop(std::move(url), std::move(app), std::move(seams)),
                   asio::detached);
}

void spawn_feed_loop(asio::io_context& context, std::string url, model::SharedAppHandle app,
                     std::chrono::steady_clock::duration retry_wait) {
    FeedTaskSeams seams;
    seams.pause = [retry_wait](std::chrono::steady_clock::duration) { return retry_wait; };
    spawn_feed_task(context, std::move(url), std::move(app), std::move(seams));
}

}  // namespace tv::feed
