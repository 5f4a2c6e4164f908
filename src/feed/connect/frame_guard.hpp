#pragma once

#include <span>
#include <string>
#include <string_view>

#include <boost/system/error_code.hpp>

#include "feed/connect/frame_limiter.hpp"

namespace tv::feed {

// Watches the bytes a server sends, before the WebSocket layer reads them:
// fails a read once the server announces a frame or a message over the
// limits, and keeps the first bytes for tools that show them.
class FrameGuard {
public:
    // The next bytes read, in order; an error means none of them may be used.
    boost::system::error_code scan(std::span<const unsigned char> bytes);

    std::string_view first_bytes() const { return first_bytes_; }
    bool mid_message() const { return limiter_.mid_message(); }

private:
    FrameLimiter limiter_;
    std::string first_bytes_;
};

}  // namespace tv::feed
