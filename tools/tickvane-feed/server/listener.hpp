#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "base/result.hpp"
#include "server/serve_options.hpp"
#include "server/server_state.hpp"

namespace tv::feed_tool {

// The server's TLS context: the certificate chain and key of the options,
// TLS 1.2 or newer, no compression.
base::Result<boost::asio::ssl::context> make_server_tls_context(const ServeOptions& options);

// Opens, binds and listens on the options' address.
base::Result<void> open_acceptor(boost::asio::ip::tcp::acceptor& acceptor, const ServeOptions& options);

// "127.0.0.1:30106" or "[::1]:30106".
std::string endpoint_text(const boost::asio::ip::tcp::endpoint& endpoint);

// Accepts connections until the acceptor closes, each served by a client
// session of its own.
boost::asio::awaitable<void> accept_loop(boost::asio::ip::tcp::acceptor& acceptor, Server& server);

}  // namespace tv::feed_tool
