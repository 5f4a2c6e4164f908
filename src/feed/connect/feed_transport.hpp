#pragma once

#include <chrono>
#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "feed/connect/feed_url.hpp"
#include "net/byte_stream.hpp"

namespace tv::feed {

struct FeedObserver;
class OpeningDeadline;

struct OpenedTransport {
    boost::system::error_code error;
    std::unique_ptr<net::ByteStream> transport;  // set when `error` is not
};

// Resolves host and port, connects to the first address that accepts, then
// checks the scheme: "ws" stays plain, "wss" completes the TLS handshake with
// a verified peer, anything else fails. `observer`, when given, sees each step.
// The system ends the connection after `silence_limit` without a word from the
// peer. Each step ends as timed out once `deadline` has passed.
boost::asio::awaitable<OpenedTransport> open_transport(const FeedTarget& target, FeedObserver* observer,
                                                       std::chrono::milliseconds silence_limit,
                                                       OpeningDeadline& deadline);

}  // namespace tv::feed
