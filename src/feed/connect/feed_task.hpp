#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "feed/connect/feed_session.hpp"
#include "feed/connect/feed_sink.hpp"
#include "feed/connect/silent_peer_limit.hpp"
#include "model/app.hpp"

namespace boost::asio {
class io_context;
}

namespace tv::feed {

// The pause after every failed attempt and every ended connection.
inline constexpr std::chrono::seconds feed_retry_wait{5};

using SinkMaker = std::function<std::unique_ptr<FeedSink>(model::SharedAppHandle app, FeedSink& watcher)>;

// Ways into the task for tests; the program leaves them empty.
struct FeedTaskSeams {
    // Given the pause the task asks for, the pause it takes.
    std::function<std::chrono::steady_clock::duration(std::chrono::steady_clock::duration asked)> pause;
    // Makes the sink of each attempt from the record and the watcher that
    // words its failure; without, the attempt applies to the record as
    // AppFeedSink does.
    SinkMaker sink;
    // The silence after which the system ends a connection.
    std::chrono::milliseconds silence_limit = silent_peer_limit;
    // How long opening a connection may take.
    std::chrono::milliseconds opening_limit = opening_time_limit;
};

// Starts the feed task detached on the runtime: it connects to `url`, applies
// every decoded message to the shared record and reconnects 5 seconds after any
// failure, for the life of the runtime. Only a failure to take the state mutex
// ends it.
void spawn_feed_task(boost::asio::io_context& context, std::string url, model::SharedAppHandle app,
                     FeedTaskSeams seams = {});

// The same task with another pause between attempts, another silence after
// which the system ends a connection, and another time limit for opening one.
void spawn_feed_loop(boost::asio::io_context& context, std::string url, model::SharedAppHandle app,
                     std::chrono::steady_clock::duration retry_wait,
                     std::chrono::milliseconds silence_limit = silent_peer_limit,
                     std::chrono::milliseconds opening_limit = opening_time_limit);

}  // namespace tv::feed
