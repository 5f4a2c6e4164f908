#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "model/app.hpp"

struct FeedObserver;

// How one connection attempt ended: whether the WebSocket handshake completed,
// and the failure or end of connection that stopped it.
struct SessionEnd {
    bool opened = false;
    boost::system::error_code error;
};

// One attempt: parse the URL, connect, open the WebSocket, mark connected,
// apply every message until the connection ends, mark disconnected. Returns
// once the connection has been dropped; never sends a message of its own.
// `observer`, when given, sees each step as it happens.
boost::asio::awaitable<SessionEnd> run_feed_session(std::string url, SharedAppHandle app,
                                                    FeedObserver* observer = nullptr);
