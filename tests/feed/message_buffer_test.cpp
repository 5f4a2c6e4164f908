#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/buffer.hpp>

#include "feed/connect/message_buffer.hpp"

namespace tv::feed {

namespace {

// Appends `text` as the WebSocket layer does: room asked for in `step`-byte
// reads, each filled and committed.
void read_into(MessageBuffer& buffer, const std::string& text, std::size_t step) {
    for (std::size_t at = 0; at < text.size(); at += step) {
        const std::size_t n = std::min(step, text.size() - at);
        std::size_t copied = 0;
        for (const boost::asio::mutable_buffer block : buffer.storage().prepare(n)) {
            std::memcpy(block.data(), text.data() + at + copied, block.size());
            copied += block.size();
        }
        buffer.storage().commit(n);
    }
}

std::string pattern(std::size_t size, char seed) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (seed + i * 7) % 26);
    return text;
}

// One buffer through messages of every shape in turn, as a connection uses
// it: each text whole and its own, whatever came before.
TEST(MessageBuffer, EachMessageReadsWholeAfterAnyOther) {
    struct Message {
        const char* name;
        std::string text;
        std::size_t step;
    };
    const std::size_t large = MessageBuffer::kept_bytes * 3;
    const std::vector<Message> messages = {
        {"small, one read", pattern(100, 1), 100},
        {"small, several reads", pattern(5000, 2), 1536},
        {"empty", "", 1},
        {"large, in 1 MiB reads", pattern(large, 3), 1u << 20},
        {"small after a large one", pattern(300, 4), 64},
        {"large, in uneven reads", pattern(large + 5, 5), 777'777},
        {"empty after a large one", "", 1},
        {"one byte", "x", 1},
    };
    MessageBuffer buffer;
    for (const Message& message : messages) {
        SCOPED_TRACE(message.name);
        read_into(buffer, message.text, message.step);
        EXPECT_TRUE(buffer.text() == message.text);
        EXPECT_TRUE(buffer.text() == message.text) << "asked twice";
        const bool was_large = message.text.size() > MessageBuffer::kept_bytes;
        buffer.clear();
        if (was_large) {
            EXPECT_EQ(buffer.storage().capacity(), 0u) << "a large message's memory is freed";
        }
    }
}

}  // namespace

}  // namespace tv::feed
