/*
 * Tests FrameLimiter, which scans raw bytes that start with an HTTP upgrade answer and returns an
 * error code once a frame or a whole message announces too many bytes. scan_in_steps delivers each
 * stream in reads of several sizes, so the verdict cannot depend on where a header is split. The
 * second test keeps one limiter across many scans, the way a connection would feed it.
 */
#include <string>

#include <gtest/gtest.h>

#include "feed/connect/feed_error.hpp"
#include "feed/connect/frame_limiter.hpp"
#include "support/ws_test_server.hpp"

namespace tv::feed {

namespace {

// 1u << 20 is 1,048,576 bytes; the cases probe 16 of these per frame as the boundary, where
// exactly 16 MiB passes and one byte more fails.
constexpr std::uint64_t mebibyte = 1u << 20;
// Prepended to every stream so the frames follow an HTTP answer, as on a real connection.
const std::string response = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";

// The verdict on a byte stream when it arrives in reads of `step` bytes.
boost::system::error_code scan_in_steps(const std::string& bytes, std::size_t step) {
    FrameLimiter limiter;
    boost::system::error_code error;
    // The loop stops at the first error, so later parts are never scanned; substr clips the last
    // part, e.g. 10 bytes in steps of 4 arrive as 4, 4 and 2.
    for (std::size_t at = 0; at < bytes.size() && !error; at += step) {
        std::string_view part = std::string_view(bytes).substr(at, step);
        error = limiter.scan({reinterpret_cast<const unsigned char*>(part.data()), part.size()});
    }
    return error;
}

// Headers only: payload bytes are stood in for by a run of 'x' where small.
TEST(FrameLimiter, CountsFramesAndMessagesWhereverTheReadsSplitThem) {
    using test_support::ws_test::frame_bytes;
    using test_support::ws_test::frame_header;
    struct Case {
        const char* name;
        std::string frames;
        boost::system::error_code error;
    };
    const Case cases[] = {
        {"small frames", frame_bytes(1, "{}") + frame_bytes(2, std::string(70000, 'x')), {}},
        {"a 16 MiB frame header", frame_header(2, 16 * mebibyte), {}},
        {"16 MiB + 1", frame_header(2, 16 * mebibyte + 1), FeedError::frame_too_big},
        {"a control frame header over the limit", frame_header(9, 16 * mebibyte + 1), FeedError::frame_too_big},
        {"masked header over the limit",
         std::string("\x82\xff\x00\x00\x00\x00\x01\x00\x00\x01"
                     "abcd",
                     14),
         FeedError::frame_too_big},
        {"pings inside a message do not count",
         frame_bytes(1, "a", false) + frame_bytes(9, std::string(125, 'p')) + frame_bytes(0, "b"),
         {}},
        {"a new message starts the count afresh",
         frame_bytes(1, std::string(1000, 'a')) + frame_bytes(1, std::string(1000, 'b')),
         {}},
    };
    for (const Case& test : cases) {
        // A step of 1 splits every header byte by byte, 3 cuts extended length fields mid-way, and
        // 4096 delivers most cases in one read.
        for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
            SCOPED_TRACE(std::string(test.name) + ", reads of " + std::to_string(step));
            EXPECT_EQ(scan_in_steps(response + test.frames, step), test.error);
        }
    }
}

TEST(FrameLimiter, MessageOverTheLimitFailsAtTheHeaderThatCrossesIt) {
    std::string chunk(mebibyte, ' ');
    FrameLimiter limiter;
    auto scan = [&](const std::string& bytes) {
        return limiter.scan({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    };
    // The opening text frame is not final and carries 1 MiB.
    EXPECT_FALSE(scan(response + test_support::ws_test::frame_bytes(1, chunk, false)));
    // Together with the first frame, 63 continuation frames of 1 MiB bring the message to exactly
    // 64 MiB, still accepted.
    for (int i = 1; i < 64; ++i) ASSERT_FALSE(scan(test_support::ws_test::frame_bytes(0, chunk, false))) << i;
    // A header announcing one more byte crosses the limit, and the error comes at the header,
    // before any payload arrives.
    EXPECT_EQ(scan(test_support::ws_test::frame_header(0, 1, true)), FeedError::message_too_big);
    EXPECT_EQ(scan("x"), FeedError::message_too_big) << "the failure sticks";
}

}  // namespace

}  // namespace tv::feed
