/*
 * Runs one feed session on the given context until the session ends or SIGINT or SIGTERM arrives,
 * and reports which happened.
 */
#include "session_run.hpp"

#include <csignal>
#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/signal_set.hpp>

namespace asio = boost::asio;

namespace tv::feed_tool {

SessionRun run_observed_session(asio::io_context& context, const std::string& url, feed::FeedObserver& observer,
                                model::SharedAppHandle app) {
    SessionRun run;
    asio::signal_set signals(context, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& error, int) {
        if (error) return;
        run.interrupted = true;
        // Stopping the context abandons the session where it is.
        context.stop();
    });
    asio::co_spawn(context, feed::run_feed_session(url, app, {}, &observer),
                   [&](std::exception_ptr failure, feed::SessionEnd end) {
                       // After an exception run.end keeps its default; either way stopping the
                       // context makes run() return.
                       if (!failure) run.end = end;
                       context.stop();
                   });
    context.run();
    return run;
}

}  // namespace tv::feed_tool
