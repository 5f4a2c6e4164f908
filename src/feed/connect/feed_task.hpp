#pragma once

#include <chrono>
#include <string>

#include "model/app.hpp"

namespace boost::asio {
class io_context;
}

// Starts the feed task detached on the runtime: it connects to `url`, applies
// every decoded message to the shared record and reconnects 5 seconds after any
// failure, for the life of the runtime.
void spawn_feed_task(boost::asio::io_context& context, std::string url, SharedAppHandle app);

// The same task with another wait between attempts, so tests need not sit
// through 5-second pauses.
void spawn_feed_loop(boost::asio::io_context& context, std::string url, SharedAppHandle app,
                     std::chrono::steady_clock::duration retry_wait);
