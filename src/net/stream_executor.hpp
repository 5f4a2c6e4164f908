#pragma once

#include <utility>

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>

namespace tv::net {

// Beast's stream operations post their completions to the handler's executor
// with blocking.never, which the executor of a type-erased handler cannot
// take. The wrappers have no executor of their own, so the stream's is used:
// the one every operation of a connection runs on anyway.
template <class Handler>
auto on_stream_executor(Handler handler) {
    return [handler = std::move(handler)](auto... results) mutable { std::move(handler)(results...); };
}

// The same, for a WebSocket operation: the handler's cancellation slot stays
// with it, as it would when the operation were started on the stream itself.
template <class Handler>
auto on_stream_executor_cancellable(Handler handler) {
    auto slot = boost::asio::get_associated_cancellation_slot(handler);
    return boost::asio::bind_cancellation_slot(slot, on_stream_executor(std::move(handler)));
}

}  // namespace tv::net
