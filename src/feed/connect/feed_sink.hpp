#pragma once

#include <cstddef>
#include <string_view>

#include "feed/connect/feed_observer.hpp"
#include "feed/connect/message_buffer.hpp"
#include "feed/decode/streamed_reader.hpp"

namespace tv::feed {

// How far a data message has been read.
struct MessageProgress {
    std::size_t bytes = 0;  // of the message, read so far
    bool text = false;      // a text message, not a binary one
    bool whole = false;     // the last of it has been read
};

// Where a connection attempt hands what it meets: the steps of opening it
// (FeedObserver), then everything the open connection delivers, in order.
// The session only reads; the sink says what a message means: the client's
// applies it to the record, a tool's watches. Each hook runs on the attempt's
// executor. An exception thrown by one ends the attempt, after the connection
// has been dropped; the observing hooks may not throw.
struct FeedSink : FeedObserver {
    // Whether message() is to see each message's text.
    virtual bool needs_texts() const { return true; }
    // Whether a large message is decoded as it arrives and handed to
    // streamed() in place of message(). Only when no text is needed.
    virtual bool takes_streamed() const { return false; }

    // The WebSocket is open.
    virtual void opened() {}
    // Each time bytes of a data message are read, before message_received()
    // for the last of them: a message that trickles in shows here long
    // before it is whole.
    virtual void message_progress(const MessageProgress& /*progress*/) {}
    // The size of every data message, once it has been read.
    virtual void message_received(std::size_t /*bytes*/) {}
    // Every data message read whole, as received; `decodable` is false for a
    // binary one that is not UTF-8. The sink may clear `message` once it no
    // longer needs the text.
    virtual void message(MessageBuffer& /*message*/, bool /*decodable*/) {}
    // A message decoded as it arrived.
    virtual void streamed(StreamedMessage&& /*message*/) {}
    // Every ping, pong or close frame, with its payload (a close frame's
    // reason). `applied` when the client hands the payload to its decoder as
    // it does a message: it is UTF-8.
    virtual void control_frame(std::string_view /*kind*/, std::string_view /*payload*/, bool /*applied*/) {}
    // The open connection ended.
    virtual void ended(const ConnectionEnding&) {}
};

}  // namespace tv::feed
