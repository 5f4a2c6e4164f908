#include "client/session_run.hpp"

#include <condition_variable>
#include <csignal>
#include <exception>
#include <mutex>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>

namespace asio = boost::asio;

namespace tv::feed_tool {

SessionRun run_observed_session(asio::io_context& context, const std::string& url, feed::FeedObserver& observer,
                                model::SharedAppHandle app) {
    SessionRun run;
    asio::signal_set signals(context, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& error, int) {
        if (error) return;
        run.interrupted = true;
        context.stop();
    });
    asio::co_spawn(context, feed::run_feed_session(url, std::move(app), {}, &observer),
                   [&](const std::exception_ptr& failure, feed::SessionEnd end) {
                       if (!failure) run.end = end;
                       context.stop();
                   });
    context.run();
    return run;
}

SessionRun run_observed_session(feed::Runtime& runtime, const std::string& url, feed::FeedObserver& observer,
                                model::SharedAppHandle app) {
    SessionRun run;
    std::mutex mutex;
    std::condition_variable changed;
    bool over = false;
    // The session's end and a signal may come on two workers at once.
    const auto finish = [&](auto&& record) {
        const std::lock_guard lock(mutex);
        if (over) return;
        record();
        over = true;
        changed.notify_one();
    };
    asio::signal_set signals(runtime.context(), SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& error, int) {
        if (!error) finish([&] { run.interrupted = true; });
    });
    asio::co_spawn(asio::make_strand(runtime.context()), feed::run_feed_session(url, std::move(app), {}, &observer),
                   [&](std::exception_ptr failure, feed::SessionEnd end) {
                       finish([&] {
                           if (!failure) run.end = end;
                       });
                   });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return over; });
    }
    // Stops the workers before the handlers above lose what they refer to.
    runtime.shutdown();
    return run;
}

}  // namespace tv::feed_tool
