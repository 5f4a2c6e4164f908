#pragma once

#include <chrono>

#include <boost/asio/ip/tcp.hpp>

namespace tv::feed {

// A server whose host vanishes without a FIN or RST (power loss, a dropped NAT
// mapping, a pulled cable) would otherwise leave the connection open for
// hours. The system is asked to notice it within `limit`: keepalive probes
// once nothing has arrived for two fifths of it, one every fifth after that,
// and a limit on how long probes or sent data (a pong) may stay unanswered,
// after which reads fail. A quiet but live server's system answers the
// probes, so its connection stays open; the probes are bare TCP segments and
// carry no WebSocket data. Best effort: an option the socket refuses keeps
// the system's default.
void watch_for_silent_peer(boost::asio::ip::tcp::socket& socket, std::chrono::milliseconds limit);

}  // namespace tv::feed
