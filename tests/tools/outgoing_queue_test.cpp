// A client's backlog: bounded by bytes, never refusing the one message a
// client that keeps up is waiting for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/outgoing_queue.hpp"

namespace tv::feed_tool {

namespace {

// Builds a shared, read-only message of exactly `bytes` 'x' characters, so its size is the only
// thing that matters.
FeedMessage of_size(std::size_t bytes) { return std::make_shared<const std::string>(bytes, 'x'); }

TEST(OutgoingQueue, BoundedByBytesYetAMessageAloneAlwaysFits) {
    // With a 100-byte limit, 60 then 40 bytes fill it exactly and are both accepted. One more byte
    // would make 101, so it is refused.
    OutgoingQueue queue{.limit_bytes = 100};
    EXPECT_TRUE(enqueue(queue, of_size(60)));
    EXPECT_TRUE(enqueue(queue, of_size(40))) << "up to the limit";
    EXPECT_FALSE(enqueue(queue, of_size(1))) << "past the limit";
    EXPECT_EQ(queue.pending.size(), 2u) << "a refused message is not queued";
    EXPECT_EQ(queue.pending_bytes, 100u);

    // Dequeuing takes the oldest message and subtracts its size from `pending_bytes`.
    EXPECT_EQ(dequeue(queue)->size(), 60u) << "oldest first";
    EXPECT_EQ(queue.pending_bytes, 40u);
    EXPECT_TRUE(enqueue(queue, of_size(60))) << "room again once sent";
    EXPECT_EQ(dequeue(queue)->size(), 40u);
    EXPECT_EQ(dequeue(queue)->size(), 60u);
    // An empty queue yields nullptr.
    EXPECT_EQ(dequeue(queue), nullptr);
    EXPECT_EQ(queue.pending_bytes, 0u);

    // An empty queue takes 500 bytes despite the 100-byte limit. After that, even 1 byte is
    // refused until the backlog drains.
    EXPECT_TRUE(enqueue(queue, of_size(500))) << "a snapshot over the limit still reaches a reader that keeps up";
    EXPECT_FALSE(enqueue(queue, of_size(1)));
}

}  // namespace

}  // namespace tv::feed_tool
