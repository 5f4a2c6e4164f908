#include "feed/connect/frame_guard_stream.hpp"

#include <algorithm>

namespace tv::feed {

namespace {

constexpr std::size_t first_bytes_capacity = 64;

}  // namespace

void FrameGuardStream::start_read(boost::asio::mutable_buffer buffer, net::ByteStream::Handler handler) {
    transport_->async_read_some(buffer, [this, buffer, handler = std::move(handler)](boost::system::error_code error,
                                                                                     std::size_t size) mutable {
        if (!error) {
            const std::size_t keep = std::min(first_bytes_capacity - first_bytes_.size(), size);
            first_bytes_.append(static_cast<const char*>(buffer.data()), keep);
            error = limiter_.scan({static_cast<const unsigned char*>(buffer.data()), size});
            // Over the limit: none of these bytes reach the WebSocket layer.
            if (error) size = 0;
        }
        std::move(handler)(error, size);
    });
}

void FrameGuardStream::start_write(boost::asio::const_buffer buffer, net::ByteStream::Handler handler) {
    transport_->async_write_some(buffer, std::move(handler));
}

}  // namespace tv::feed
