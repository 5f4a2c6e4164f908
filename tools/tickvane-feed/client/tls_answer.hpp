#pragma once

#include <chrono>

#include <boost/asio/ip/tcp.hpp>

namespace tv::feed_tool {

// Whether the server at `endpoint` answers a TLS ClientHello with a TLS record
// (a handshake or an alert) within `limit`: evidence that a port which closed
// on a plain WebSocket request speaks TLS. Blocks for that long at most.
bool answers_tls(const boost::asio::ip::tcp::endpoint& endpoint, std::chrono::milliseconds limit);

}  // namespace tv::feed_tool
