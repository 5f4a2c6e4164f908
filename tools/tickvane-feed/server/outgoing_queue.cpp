/*
 * Keeps a client's backlog total in pending_bytes next to the deque, adding on enqueue and
 * subtracting on dequeue, so checking the limit needs no walk over the queue.
 */
#include "server/outgoing_queue.hpp"

namespace tv::feed_tool {

bool enqueue(OutgoingQueue& queue, FeedMessage message) {
    const std::size_t size = message->size();
    if (!queue.pending.empty() && queue.pending_bytes + size > queue.limit_bytes) return false;
    queue.pending_bytes += size;
    queue.pending.push_back(std::move(message));
    return true;
}

FeedMessage dequeue(OutgoingQueue& queue) {
    if (queue.pending.empty()) return nullptr;
    FeedMessage message = std::move(queue.pending.front());
    queue.pending.pop_front();
    queue.pending_bytes -= message->size();
    return message;
}

}  // namespace tv::feed_tool
