#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "model/app.hpp"

namespace tv::feed {

struct FeedObserver;

// How one connection attempt ended: whether the WebSocket handshake completed,
// and the failure or end of connection that stopped it.
struct SessionEnd {
    bool opened = false;
    boost::system::error_code error;
};

// Called with each message text just before it is applied; tests make it throw.
using MessageHook = std::function<void(std::string_view text)>;

// One attempt: parse the URL, connect, open the WebSocket, mark connected,
// apply every message until the connection ends, mark disconnected. Returns
// once the connection has been dropped; never sends a message of its own.
// An exception thrown while a message is applied leaves it, after the
// connection has been dropped, with the connection still marked open.
// `observer`, when given, sees each step as it happens. Without `app` the
// messages are read and shown to the observer only, for tools that measure
// the connection itself.
boost::asio::awaitable<SessionEnd> run_feed_session(std::string url, model::SharedAppHandle app,
                                                    MessageHook before_apply = {}, FeedObserver* observer = nullptr);

}  // namespace tv::feed
