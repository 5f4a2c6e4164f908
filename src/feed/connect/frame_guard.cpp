/*
 * Keeps the first 64 bytes the server sends and passes every byte on to the frame limiter, whose
 * error it returns.
 */
#include "feed/connect/frame_guard.hpp"

#include <algorithm>

namespace tv::feed {

namespace {

constexpr std::size_t first_bytes_capacity = 64;

}  // namespace

boost::system::error_code FrameGuard::scan(std::span<const unsigned char> bytes) {
    // Only what still fits is kept, so after 64 bytes nothing more is appended.
    const std::size_t keep = std::min(first_bytes_capacity - first_bytes_.size(), bytes.size());
    first_bytes_.append(reinterpret_cast<const char*>(bytes.data()), keep);
    return limiter_.scan(bytes);
}

}  // namespace tv::feed
