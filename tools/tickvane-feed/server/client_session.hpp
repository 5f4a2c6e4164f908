#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "server/server_state.hpp"

namespace tv::feed_tool {

// Serves one accepted connection on the socket's executor: TLS when the
// server has a context, the HTTP upgrade on /ws, then the state so far and
// every broadcast from then on, until either side drops the connection.
void start_client_session(boost::asio::ip::tcp::socket socket, Server& server);

}  // namespace tv::feed_tool
