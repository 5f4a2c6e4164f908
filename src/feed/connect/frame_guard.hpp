#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>

#include "feed/connect/frame_limiter.hpp"
#include "net/byte_stream.hpp"
#include "net/first_buffer.hpp"

namespace tv::feed {

// The stream the WebSocket layer runs on: passes bytes to and from the
// transport unchanged and fails a read once the server announces a frame or a
// message over the limits. Operations take the first non-empty buffer only,
// which a read_some or write_some may always do.
class FrameGuardStream {
public:
    using executor_type = boost::asio::any_io_executor;

    explicit FrameGuardStream(std::unique_ptr<net::ByteStream> transport) : transport_(std::move(transport)) {}

    executor_type get_executor() const { return transport_->get_executor(); }

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, boost::asio::mutable_buffer buffer) { start_read(buffer, std::move(handler)); }, token,
            net::first_buffer<boost::asio::mutable_buffer>(buffers));
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, boost::asio::const_buffer buffer) { start_write(buffer, std::move(handler)); }, token,
            net::first_buffer<boost::asio::const_buffer>(buffers));
    }

    void close() { transport_->close(); }

    // The first bytes the server sent, kept for tools that show them.
    std::string_view first_bytes() const { return first_bytes_; }
    bool mid_message() const { return limiter_.mid_message(); }

private:
    void start_read(boost::asio::mutable_buffer buffer, net::ByteStream::Handler handler);
    void start_write(boost::asio::const_buffer buffer, net::ByteStream::Handler handler);

    std::unique_ptr<net::ByteStream> transport_;
    FrameLimiter limiter_;
    std::string first_bytes_;
};

}  // namespace tv::feed
