/*
 * Reads the server's bytes as a state machine that may be fed in chunks of any size. It skips the
 * HTTP response up to its blank line, collects each frame header byte by byte, checks the
 * announced lengths, then skips that many payload bytes without looking at them. State carries
 * over between scan calls, so a header split across two reads is completed on the next. Once
 * failure_ is set, scan does no more work and returns it.
 */
#include "feed/connect/frame_limiter.hpp"

#include <algorithm>

#include "feed/connect/feed_error.hpp"

namespace tv::feed {

namespace {

// Length of a frame header once its first two bytes are known (RFC 6455 5.2).
std::size_t header_length(unsigned char second) {
    // Example: a second byte of 0xFE (mask bit set, length 126) gives 2 + 2 + 4 = 8 bytes.
    std::size_t length = 2;
    unsigned char short_length = second & 0x7f;
    if (short_length == 126) length += 2;
    if (short_length == 127) length += 8;
    if (second & 0x80) length += 4;  // masking key
    return length;
}

}  // namespace

boost::system::error_code FrameLimiter::scan(std::span<const unsigned char> bytes) {
    std::size_t at = 0;
    while (!failure_ && at < bytes.size()) {
        switch (phase_) {
            case Phase::response: {
                unsigned char byte = bytes[at++];
                static constexpr unsigned char blank_line[] = {'\r', '\n', '\r', '\n'};
                if (byte == blank_line[blank_line_matched_]) {
                    ++blank_line_matched_;
                } else {
                    // A mismatching '\r' may itself begin "\r\n\r\n", so the count restarts at 1
                    // rather than 0.
                    blank_line_matched_ = byte == '\r' ? 1 : 0;
                }
                if (blank_line_matched_ == 4) phase_ = Phase::header;
                break;
            }
            case Phase::header:
                header_[header_size_++] = bytes[at++];
                // The length is known only once the second byte is in; 14 bytes, the size of
                // header_, is the largest header (2 + 8 + 4).
                if (header_size_ >= 2 && header_size_ == header_length(header_[1])) failure_ = end_header();
                break;
            case Phase::payload: {
                // Skips as much payload as this chunk holds; the rest is skipped from the next
                // chunk.
                std::uint64_t taken = std::min<std::uint64_t>(payload_left_, bytes.size() - at);
                at += taken;
                payload_left_ -= taken;
                if (payload_left_ == 0) phase_ = Phase::header;
                break;
            }
        }
    }
    return failure_;
}

boost::system::error_code FrameLimiter::end_header() {
    std::uint64_t length = header_[1] & 0x7f;
    if (length >= 126) {
        std::size_t bytes = length == 126 ? 2 : 8;
        length = 0;
        // The extended length is read big-endian.
        for (std::size_t i = 0; i < bytes; ++i) length = (length << 8) | header_[2 + i];
    }
    header_size_ = 0;
    if (length > max_frame) return FeedError::frame_too_big;

    // Control frames (opcode 8 and up) may come between the frames of a
    // message and do not count towards it; a continuation (0) adds to it.
    unsigned opcode = header_[0] & 0x0f;
    if (opcode < 8) {
        // A new data frame starts a fresh message size, while a continuation adds to it.
        message_size_ = opcode == 0 ? message_size_ + length : length;
        message_open_ = (header_[0] & 0x80) == 0;
        if (message_size_ > max_message) return FeedError::message_too_big;
    }
    payload_left_ = length;
    // A frame with no payload goes straight on to the next header.
    phase_ = length > 0 ? Phase::payload : Phase::header;
    return {};
}

}  // namespace tv::feed
