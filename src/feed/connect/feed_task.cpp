#include "feed/connect/feed_task.hpp"

#include <system_error>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "feed/connect/feed_apply.hpp"
#include "feed/connect/feed_session.hpp"

namespace asio = boost::asio;

namespace {

asio::awaitable<void> feed_loop(std::string url, SharedAppHandle app, std::chrono::steady_clock::duration retry_wait) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    try {
        for (;;) {
            set_connected(*app, false);
            // A session marks itself connected and disconnected and drops its
            // connection before it returns; every outcome waits the same.
            co_await run_feed_session(url, app);
            timer.expires_after(retry_wait);
            boost::system::error_code ignored;
            co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
        }
    } catch (const std::system_error&) {
        // The mutex could not be taken: the task ends, the rest runs on.
    }
}

}  // namespace

void spawn_feed_loop(asio::io_context& context, std::string url, SharedAppHandle app,
                     std::chrono::steady_clock::duration retry_wait) {
    // The runtime has several worker threads; the strand keeps the task's
    // stream operations (a read and the pong or close reply it writes) from
    // ever running on two of them at once.
    asio::co_spawn(asio::make_strand(context), feed_loop(std::move(url), std::move(app), retry_wait),
                   asio::detached);
}

void spawn_feed_task(asio::io_context& context, std::string url, SharedAppHandle app) {
    spawn_feed_loop(context, std::move(url), std::move(app), std::chrono::seconds(5));
}
