#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "feed/connect/feed_sink.hpp"
#include "feed/decode/decode.hpp"
#include "feed/decode/streamed_reader.hpp"
#include "model/app.hpp"

namespace tv::feed {

// The state mutex could not be taken: the one failure that ends the feed task.
// Every other failure ends only the attempt it happens in.
struct StateLockFailure : std::system_error {
    using std::system_error::system_error;
};

// The feed's changes of state, each dated by the record's clock, holding the
// mutex only for that.
void note_attempt_begun(model::SharedApp& shared);
void note_opened(model::SharedApp& shared);
// The open connection ended; the attempt is not over until note_attempt_ended.
void note_connection_lost(model::SharedApp& shared);
// Why the attempt ended, and how long the pause before the next one is.
void note_attempt_ended(model::SharedApp& shared, std::string failure, std::chrono::steady_clock::duration retry_wait);
// One data message of the open connection lost its rows, or may have.
void note_rows_lost(model::SharedApp& shared);

// Where a text came from: a data message, or the payload of a ping, pong or
// close frame. A control frame's payload that is no message is no rejection.
enum class TextOrigin { data, control };

// An applied update's list is kept for the next message to be read into while
// it has at most this many rows (about a megabyte): more is a snapshot's worth,
// whose memory goes back instead.
inline constexpr std::size_t reused_rows_limit = 4096;

// Applies one decoded message of `text` and dates it in one holding of the
// lock: rows as applied, a rejected data message that may have carried rows
// as lost. A Ping changes nothing. Returns an applied
// update's list, whose rows now hold the storage of the rows they replaced,
// for decode_message to reuse; empty for any other message and for a list
// longer than reused_rows_limit.
std::vector<model::SymbolRow> apply_feed_message(model::SharedApp& shared, std::string_view text,
                                                 DecodeResult&& decoded, TextOrigin origin = TextOrigin::data);

// Applies a message read piece by piece; a staged snapshot is written over
// the stored rows, holding the lock for that.
void apply_streamed_message(model::SharedApp& shared, StreamedMessage&& streamed);

// Decodes one message text without the lock, then applies it.
void apply_feed_text(model::SharedApp& shared, std::string_view text, TextOrigin origin = TextOrigin::data);

// The client's sink: marks the connection open and closed and applies every
// message to the record. `watcher`, when given, sees each step and message
// first (the connection's end after it is marked closed).
class AppFeedSink : public FeedSink {
public:
    explicit AppFeedSink(model::SharedAppHandle app, FeedSink* watcher = nullptr)
        : app_(std::move(app)), watcher_(watcher) {}

    bool needs_texts() const override { return watcher_ != nullptr && watcher_->needs_texts(); }
    bool takes_streamed() const override { return !needs_texts(); }

    void resolved(const std::vector<boost::asio::ip::tcp::endpoint>& endpoints) override;
    void lookup_failed(std::string_view reason) override;
    void connected(const boost::asio::ip::tcp::endpoint& endpoint) override;
    void tls_finished(SSL* ssl, const boost::system::error_code& error) override;
    void handshake_finished(const HandshakeAnswer& answer, const boost::system::error_code& error) override;
    void opened() override;
    void message_received(std::size_t bytes) override;
    void message(MessageBuffer& message, bool decodable) override;
    void streamed(StreamedMessage&& message) override;
    void control_frame(std::string_view kind, std::string_view payload, bool applied) override;
    void ended(const ConnectionEnding& ending) override;

private:
    model::SharedAppHandle app_;
    FeedSink* watcher_;
    std::vector<model::SymbolRow> reused_;  // the last applied update's rows, read into again
};

}  // namespace tv::feed
