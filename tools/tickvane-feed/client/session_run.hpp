#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>

#include "feed/connect/feed_session.hpp"
#include "feed/connect/feed_sink.hpp"
#include "feed/connect/runtime.hpp"
#include "model/app.hpp"

namespace tv::feed_tool {

// How long an attempt may take: `connect` for resolving, connecting, TLS and
// the handshake together, then `reading` once the WebSocket is open (none:
// until the connection ends).
struct SessionLimits {
    std::chrono::seconds connect{10};
    std::optional<std::chrono::seconds> reading;
};

// Runs one connection attempt of the client, watched by `observer`, on
// `context` until the attempt ends, a limit runs out, SIGINT or SIGTERM
// arrives, or someone stops the context. The session's outcome when it ended
// by itself. The session applies the messages to `app`, as in the client, or
// to nothing.
struct SessionRun {
    std::optional<feed::SessionEnd> end;
    bool interrupted = false;      // by a signal
    int signal = 0;                // which: SIGINT or SIGTERM
    bool stalled = false;          // the connect limit ran out
    bool read_whole_time = false;  // the reading limit ran out
};
SessionRun run_observed_session(boost::asio::io_context& context, const std::string& url, feed::FeedSink& observer,
                                SessionLimits limits,
                                model::SharedAppHandle app = std::make_shared<model::SharedApp>());

// The same attempt run as the client runs its feed task: on a strand of the
// client's runtime, whose worker threads it shares with nothing else, while
// the calling thread waits. Shuts the runtime down before it returns.
SessionRun run_observed_session(feed::Runtime& runtime, const std::string& url, feed::FeedSink& observer,
                                SessionLimits limits, model::SharedAppHandle app);

// "stopped by SIGINT": what ended an interrupted run, for the last line.
std::string stopped_by(const SessionRun& run);

}  // namespace tv::feed_tool
