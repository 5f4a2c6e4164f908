#pragma once

#include <boost/system/error_code.hpp>

namespace tv::feed {

// Why a connection attempt failed or a connection ended, for failures that no
// library reports itself. The task discards them; tests look at them.
enum class FeedError {
    bad_url = 1,         // not an absolute URL with a host, or a port out of range
    unsupported_scheme,  // neither "ws" nor "wss"
    no_address,          // the name resolved to no address
    frame_too_big,       // one frame over FrameLimiter::max_frame
    message_too_big,     // one message over FrameLimiter::max_message
};

const boost::system::error_category& feed_error_category();

inline boost::system::error_code make_error_code(FeedError error) {
    return {static_cast<int>(error), feed_error_category()};
}

}  // namespace tv::feed

template <>
struct boost::system::is_error_code_enum<tv::feed::FeedError> : std::true_type {};
