#pragma once

#include <chrono>

#include <boost/asio/awaitable.hpp>

#include "server/server_state.hpp"

namespace tv::feed_tool {

// When the tick after one due at `due` that finished at `finished` is due.
// Ticks keep to a fixed schedule, so a late one is followed at once by those
// already due; a server more than ten intervals behind starts the schedule
// afresh from `finished` instead of firing every tick it missed.
std::chrono::steady_clock::time_point next_tick_due(std::chrono::steady_clock::time_point due,
                                                    std::chrono::steady_clock::time_point finished,
                                                    std::chrono::steady_clock::duration interval);

// The loops that make what the clients receive, each run on the server's
// executor until it stops.

// A market tick every interval, broadcast when something changed.
boost::asio::awaitable<void> tick_loop(Server& server);
// Each message of the recording when it is due, the first once the first client
// has joined; a failure to read it stops the server.
boost::asio::awaitable<void> replay_loop(Server& server);
// A feed ping to every client every so often.
boost::asio::awaitable<void> ping_loop(Server& server);
// Tick statistics on standard error every 10 seconds.
boost::asio::awaitable<void> stats_loop(Server& server);

}  // namespace tv::feed_tool
