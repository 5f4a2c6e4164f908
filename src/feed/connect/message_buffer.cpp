/*
 * Gives the WebSocket read a multi_buffer to fill and shows its contents as one text. A message
 * held in one block is viewed in place. One held in several blocks is copied into joined_, which
 * is returned until new data arrives. text() and clear() give back storage past kept_bytes.
 */
#include "feed/connect/message_buffer.hpp"

#include <iterator>

#include <boost/asio/buffer.hpp>

namespace tv::feed {

namespace {

std::string_view block_text(const boost::asio::const_buffer& block) {
    return {static_cast<const char*>(block.data()), block.size()};
}

}  // namespace

std::string_view MessageBuffer::text() {
    const auto data = storage_.data();
    auto first = boost::asio::buffer_sequence_begin(data);
    const auto end = boost::asio::buffer_sequence_end(data);
    // After a join the storage is empty, so a repeat call returns the joined text again.
    if (first == end) return joined_;
    if (std::next(first) == end) return block_text(*first);

    joined_.clear();
    joined_.reserve(storage_.size());
    // Each block is consumed right after it is copied, so the whole message never exists twice at
    // once.
    while (storage_.size() > 0) {
        const std::string_view block = block_text(*boost::asio::buffer_sequence_begin(storage_.data()));
        joined_.append(block);
        storage_.consume(block.size());
    }
    // The last block is kept for reuse by the buffer itself, unless large.
    if (storage_.capacity() > kept_bytes) storage_.shrink_to_fit();
    return joined_;
}

void MessageBuffer::append_to(StreamedReader& stream) {
    // Blocks go to the stream in order, and the storage is then emptied.
    for (const auto& block : storage_.data()) stream.append(block_text(block));
    storage_.consume(storage_.size());
}

void MessageBuffer::clear() {
    storage_.consume(storage_.size());
    if (storage_.capacity() > kept_bytes) storage_.shrink_to_fit();
    if (joined_.capacity() > kept_bytes) {
        // Swapping with an empty string releases the memory; clear() alone would keep it.
        std::string().swap(joined_);
    } else {
        joined_.clear();
    }
}

}  // namespace tv::feed
