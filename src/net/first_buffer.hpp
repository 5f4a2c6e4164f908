#pragma once

#include <boost/asio/buffer.hpp>

namespace tv::net {

// The first non-empty buffer of a sequence (an empty one if none): what a
// stream that passes one buffer at a time reads into or writes from, as a
// read_some or write_some may always do.
template <class Buffer, class Buffers>
Buffer first_buffer(const Buffers& buffers) {
    auto end = boost::asio::buffer_sequence_end(buffers);
    for (auto it = boost::asio::buffer_sequence_begin(buffers); it != end; ++it) {
        Buffer buffer(*it);
        if (buffer.size() > 0) return buffer;
    }
    return Buffer();
}

}  // namespace tv::net
