#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace tv::feed {

class OpeningDeadline;

// The addresses of a host and port, in the order the system gives them; when
// there is none, the resolver's own words for why.
struct LookupAnswer {
    LookupAnswer() = default;
    LookupAnswer(std::vector<boost::asio::ip::tcp::endpoint> found) : endpoints(std::move(found)) {}

    std::vector<boost::asio::ip::tcp::endpoint> endpoints;
    std::string failure;
};

// A blocking name lookup.
using LookupFunction = std::function<LookupAnswer(const std::string& host, std::uint16_t port)>;

// getaddrinfo for a stream socket, any address family, numeric port.
LookupAnswer system_lookup(const std::string& host, std::uint16_t port);

// Runs `lookup` on a detached thread and waits for it without blocking the
// runtime. Unlike asio's resolver, whose lookup thread the io_context joins
// when it is destroyed, nothing here makes shutting down wait for a slow DNS
// server: the thread only touches state it co-owns. A `deadline` that passes
// gives the lookup up, with no address.
boost::asio::awaitable<LookupAnswer> resolve_detached(std::string host, std::uint16_t port,
                                                      LookupFunction lookup = system_lookup,
                                                      OpeningDeadline* deadline = nullptr);

}  // namespace tv::feed
