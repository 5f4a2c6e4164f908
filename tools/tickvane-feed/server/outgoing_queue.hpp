#pragma once

#include <cstddef>
#include <deque>

#include "server/market_feed.hpp"

namespace tv::feed_tool {

// Messages waiting for one client, bounded by their total size: a client that
// reads slower than the market moves is dropped rather than buffered forever.
struct OutgoingQueue {
    std::deque<FeedMessage> pending;
    std::size_t pending_bytes = 0;
    std::size_t limit_bytes = 0;
};

// Queues `message`; false when that would take the backlog past the limit. A
// message alone in the queue always fits, so a snapshot larger than the limit
// still reaches a client that keeps up.
bool enqueue(OutgoingQueue& queue, FeedMessage message);

// The oldest message, or null when none is waiting.
FeedMessage dequeue(OutgoingQueue& queue);

}  // namespace tv::feed_tool
