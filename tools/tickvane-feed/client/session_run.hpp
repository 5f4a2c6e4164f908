#pragma once

#include <memory>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>

#include "feed/connect/feed_observer.hpp"
#include "feed/connect/feed_session.hpp"
#include "feed/connect/runtime.hpp"
#include "model/app.hpp"

namespace tv::feed_tool {

// Runs one connection attempt of the client, watched by `observer`, on
// `context` until the attempt ends, SIGINT or SIGTERM arrives, or someone
// stops the context. The session's outcome when it ended by itself. The
// session applies the messages to `app`, as in the client, or to nothing.
struct SessionRun {
    std::optional<feed::SessionEnd> end;
    bool interrupted = false;  // by a signal
};
SessionRun run_observed_session(boost::asio::io_context& context, const std::string& url, feed::FeedObserver& observer,
                                model::SharedAppHandle app = std::make_shared<model::SharedApp>());

// The same attempt run as the client runs its feed task: on a strand of the
// client's runtime, whose worker threads it shares with nothing else, while
// the calling thread waits. Shuts the runtime down before it returns.
SessionRun run_observed_session(feed::Runtime& runtime, const std::string& url, feed::FeedObserver& observer,
                                model::SharedAppHandle app);

}  // namespace tv::feed_tool
