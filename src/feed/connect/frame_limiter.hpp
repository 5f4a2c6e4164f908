#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <boost/system/error_code.hpp>

namespace tv::feed {

// Watches the bytes a server sends: the HTTP response up to its blank line,
// then WebSocket frame headers, and fails as soon as a header announces a frame
// over `max_frame` or a data message over `max_message`, before any of that
// payload is buffered. The WebSocket library has no per-frame limit of its own.
class FrameLimiter {
public:
    static constexpr std::uint64_t max_frame = 16u << 20;
    static constexpr std::uint64_t max_message = 64u << 20;

    // The limits as people read them, for every text that names one.
    static std::string max_frame_words() { return mebibytes(max_frame); }
    static std::string max_message_words() { return mebibytes(max_message); }

    // The next bytes in stream order; once an error is returned it sticks.
    boost::system::error_code scan(std::span<const unsigned char> bytes);

    // Whether the bytes so far stop inside a frame, or between the frames of
    // a data message that is not finished: a connection that ends here cut
    // a message off.
    bool mid_message() const {
        return phase_ == Phase::payload || (phase_ == Phase::header && header_size_ > 0) || message_open_;
    }

private:
    static std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

    enum class Phase { response, header, payload };

    boost::system::error_code end_header();

    Phase phase_ = Phase::response;
    int blank_line_matched_ = 0;  // bytes of "\r\n\r\n" seen so far
    std::array<unsigned char, 14> header_{};
    std::size_t header_size_ = 0;
    std::uint64_t payload_left_ = 0;
    std::uint64_t message_size_ = 0;
    bool message_open_ = false;  // a data frame without FIN came last
    boost::system::error_code failure_;
};

}  // namespace tv::feed
