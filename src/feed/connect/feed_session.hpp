#pragma once

#include <chrono>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "feed/connect/opening_deadline.hpp"
#include "feed/connect/silent_peer_limit.hpp"

namespace tv::feed {

struct FeedSink;

// How one connection attempt ended: whether the WebSocket handshake completed,
// and the failure or end of connection that stopped it.
struct SessionEnd {
    bool opened = false;
    boost::system::error_code error;
};

// One attempt: parse the URL, connect, open the WebSocket and hand `sink`
// each step and every message until the connection ends. Returns once the
// connection has been dropped; never sends a message of its own. An exception
// thrown by the sink leaves it, after the connection has been dropped. The
// system ends the connection after `silence_limit` without a word from the
// server; an attempt not open within `opening_limit` fails as timed out.
boost::asio::awaitable<SessionEnd> run_feed_session(std::string url, FeedSink& sink,
                                                    std::chrono::milliseconds silence_limit = silent_peer_limit,
                                                    std::chrono::milliseconds opening_limit = opening_time_limit);

}  // namespace tv::feed
