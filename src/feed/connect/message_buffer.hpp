#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <boost/beast/core/multi_buffer.hpp>

#include "feed/decode/streamed_reader.hpp"

namespace tv::feed {

// Where the WebSocket layer reads one message at a time. A message arrives in
// frames of unannounced total size; stored as blocks that are never moved, a
// large one grows without the copy a single growing block makes (the old and
// the new block alive together), and its memory goes back once the message is
// done instead of staying with the connection until the next large one.
class MessageBuffer {
public:
    // Messages up to this size leave their memory for the next one.
    static constexpr std::size_t kept_bytes = 1u << 20;

    // What the WebSocket read appends to.
    boost::beast::multi_buffer& storage() { return storage_; }

    // The message read so far as one text. A message in several blocks is
    // joined first, each block freed as soon as it has been copied.
    std::string_view text();

    // Bytes read so far.
    std::size_t size() const { return storage_.size(); }

    // Hands the bytes read so far to `stream` and forgets them.
    void append_to(StreamedReader& stream);

    // Forgets the message; the memory of a large one is freed.
    void clear();

private:
    boost::beast::multi_buffer storage_;
    std::string joined_;
};

}  // namespace tv::feed
