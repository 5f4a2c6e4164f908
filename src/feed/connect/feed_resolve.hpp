#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace tv::feed {

// A blocking name lookup: the addresses of host and port, in the order the
// system gives them; empty when there is none.
using LookupFunction =
    std::function<std::vector<boost::asio::ip::tcp::endpoint>(const std::string& host, std::uint16_t port)>;

// getaddrinfo for a stream socket, any address family, numeric port.
std::vector<boost::asio::ip::tcp::endpoint> system_lookup(const std::string& host, std::uint16_t port);

// Runs `lookup` on a detached thread and waits for it without blocking the
// runtime. Unlike asio's resolver, whose lookup thread the io_context joins
// when it is destroyed, nothing here makes shutting down wait for a slow DNS
// server: the thread only touches state it co-owns.
boost::asio::awaitable<std::vector<boost::asio::ip::tcp::endpoint>> resolve_detached(
    std::string host, std::uint16_t port, LookupFunction lookup = system_lookup);

}  // namespace tv::feed
