#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "model/app.hpp"

// How one connection attempt ended: whether the WebSocket handshake completed,
// and the failure or end of connection that stopped it.
struct SessionEnd {
    bool opened = false;
    boost::system::error_code error;
};

// One attempt: parse the URL, connect, open the WebSocket, mark connected,
// apply every message until the connection ends, mark disconnected. Returns
// once the connection has been dropped; never sends a message of its own.
boost::asio::awaitable<SessionEnd> run_feed_session(std::string url, SharedAppHandle app);
