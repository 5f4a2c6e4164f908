#pragma once

#include <cstddef>
#include <string_view>
#include <system_error>
#include <vector>

#include "feed/decode/decode.hpp"
#include "feed/decode/streamed_reader.hpp"
#include "model/app.hpp"

namespace tv::feed {

// The state mutex could not be taken: the one failure that ends the feed task.
// Every other failure ends only the attempt it happens in.
struct StateLockFailure : std::system_error {
    using std::system_error::system_error;
};

// Marks the connection state, holding the mutex only for that.
void set_connected(model::SharedApp& shared, bool connected);

// Counts one arrival from the server that is not applied: a message or
// control frame that is no text.
void note_heard(model::SharedApp& shared);

// An applied update's list is kept for the next message to be read into while
// it has at most this many rows (about a megabyte): more is a snapshot's worth,
// whose memory goes back instead.
inline constexpr std::size_t reused_rows_limit = 4096;

// Applies one decoded message and counts it as heard in one holding of the
// lock. A rejected text or a Ping changes only the count. Returns an applied
// update's list, whose rows now hold the storage of the rows they replaced,
// for decode_message to reuse; empty for any other message and for a list
// longer than reused_rows_limit.
std::vector<model::SymbolRow> apply_feed_message(model::SharedApp& shared, DecodeResult&& decoded);

// Applies a message read piece by piece; a staged snapshot is written over
// the stored rows, holding the lock for that.
void apply_streamed_message(model::SharedApp& shared, StreamedMessage&& streamed);

// Decodes one message text without the lock, then applies it.
void apply_feed_text(model::SharedApp& shared, std::string_view text);

}  // namespace tv::feed
