#pragma once

#include <cstddef>
#include <memory>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>

#include "feed/connect/feed_url.hpp"

namespace tv::feed {

struct FeedObserver;

// The byte stream under the WebSocket layer: a TCP socket, or TLS over one.
// Reads and writes are type-erased so the WebSocket code is compiled once for
// both and never sees the TLS headers.
class FeedTransport {
public:
    using Handler = boost::asio::any_completion_handler<void(boost::system::error_code, std::size_t)>;
    struct Parts;

    explicit FeedTransport(std::unique_ptr<Parts> parts);
    ~FeedTransport();

    boost::asio::any_io_executor get_executor() const;
    void async_read_some(boost::asio::mutable_buffer buffer, Handler handler);
    void async_write_some(boost::asio::const_buffer buffer, Handler handler);

    // Closes the socket at once: no TLS close_notify, nothing more on the wire.
    void close();

private:
    std::unique_ptr<Parts> parts_;
};

struct OpenedTransport {
    boost::system::error_code error;
    std::unique_ptr<FeedTransport> transport;  // set when `error` is not
};

// Resolves host and port, connects to the first address that accepts, then
// checks the scheme: "ws" stays plain, "wss" completes the TLS handshake with
// a verified peer, anything else fails. `observer`, when given, sees each step.
boost::asio::awaitable<OpenedTransport> open_transport(const FeedTarget& target, FeedObserver* observer = nullptr);

}  // namespace tv::feed
