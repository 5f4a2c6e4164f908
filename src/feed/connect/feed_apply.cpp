#include "feed/connect/feed_apply.hpp"

#include <malloc.h>

#include <mutex>
#include <variant>

#include "feed/decode/lost_rows.hpp"

namespace tv::feed {

namespace {

std::unique_lock<std::mutex> lock_state(model::SharedApp& shared) {
    try {
        return std::unique_lock(shared.mutex);
    } catch (const std::system_error& error) {
        throw StateLockFailure(error.code());
    }
}

}  // namespace

void note_attempt_begun(model::SharedApp& shared) {
    auto lock = lock_state(shared);
    model::feed_attempt_begun(shared.app.feed, shared.clock());
}

void note_opened(model::SharedApp& shared) {
    auto lock = lock_state(shared);
    model::feed_opened(shared.app.feed, shared.clock());
}

void note_connection_lost(model::SharedApp& shared) {
    auto lock = lock_state(shared);
    model::feed_connection_lost(shared.app.feed, shared.clock());
}

void note_attempt_ended(model::SharedApp& shared, std::string failure, std::chrono::steady_clock::duration retry_wait) {
    auto lock = lock_state(shared);
    model::feed_attempt_ended(shared.app.feed, std::move(failure), retry_wait, shared.clock());
}

void note_rows_lost(model::SharedApp& shared) {
    auto lock = lock_state(shared);
    model::feed_rows_lost(shared.app.feed);
}

std::vector<model::SymbolRow> apply_feed_message(model::SharedApp& shared, std::string_view text,
                                                 DecodeResult&& decoded, TextOrigin origin) {
    auto* message = std::get_if<WsMessage>(&decoded);
    if (message == nullptr) {
        if (origin == TextOrigin::data && rejection_loses_rows(text, std::get<Rejection>(decoded))) {
            note_rows_lost(shared);
        }
        return {};
    }
    if (auto* snapshot = std::get_if<Snapshot>(message)) {
        // The new rows are stored and described before the lock, so the lock
        // is held for a swap only; `rows` outlives the lock, so the rows it
        // replaces are freed after the mutex is released.
        {
            model::RowMap rows;
            rows.assign(std::move(snapshot->symbols));
            auto lock = lock_state(shared);
            model::apply_snapshot(shared.app, rows);
            model::feed_rows_applied(shared.app.feed, shared.clock());
        }
        // The replaced rows are as large as the new ones, and the allocator
        // would keep their pages for the next snapshot a minute later.
        ::malloc_trim(0);
    } else if (auto* update = std::get_if<Update>(message)) {
        {
            auto lock = lock_state(shared);
            model::apply_update(shared.app, update->symbols);
            model::feed_rows_applied(shared.app.feed, shared.clock());
        }
        if (update->symbols.size() <= reused_rows_limit) return std::move(update->symbols);
    }
    return {};
}

void apply_streamed_message(model::SharedApp& shared, StreamedMessage&& streamed) {
    auto* staged = std::get_if<StagedSnapshot>(&streamed);
    if (staged == nullptr) {
        DecodeResult& decoded = std::get<DecodeResult>(streamed);
        // Its text is gone: a message this large that was rejected counts as one with rows.
        if (std::holds_alternative<Rejection>(decoded)) {
            note_rows_lost(shared);
            return;
        }
        (void)apply_feed_message(shared, {}, std::move(decoded));
        return;
    }
    {
        StagedRows::Reader reader(staged->rows);
        auto lock = lock_state(shared);
        model::apply_snapshot(shared.app, staged->rows.size(), [&reader](model::SymbolRow& row) { reader.next(row); });
        model::feed_rows_applied(shared.app.feed, shared.clock());
    }
    // The staged rows, and the rows a larger snapshot dropped, go back too.
    staged->rows = StagedRows();
    ::malloc_trim(0);
}

void apply_feed_text(model::SharedApp& shared, std::string_view text, TextOrigin origin) {
    (void)apply_feed_message(shared, text, decode_message(text), origin);
}

void AppFeedSink::resolved(const std::vector<boost::asio::ip::tcp::endpoint>& endpoints) {
    if (watcher_) watcher_->resolved(endpoints);
}

void AppFeedSink::lookup_failed(std::string_view reason) {
    if (watcher_) watcher_->lookup_failed(reason);
}

void AppFeedSink::connected(const boost::asio::ip::tcp::endpoint& endpoint) {
    if (watcher_) watcher_->connected(endpoint);
}

void AppFeedSink::tls_finished(SSL* ssl, const boost::system::error_code& error) {
    if (watcher_) watcher_->tls_finished(ssl, error);
}

void AppFeedSink::handshake_finished(const HandshakeAnswer& answer, const boost::system::error_code& error) {
    if (watcher_) watcher_->handshake_finished(answer, error);
}

void AppFeedSink::opened() {
    note_opened(*app_);
    if (watcher_) watcher_->opened();
}

void AppFeedSink::message_received(std::size_t bytes) {
    if (watcher_) watcher_->message_received(bytes);
}

void AppFeedSink::message(MessageBuffer& message, bool decodable) {
    if (watcher_) watcher_->message(message, decodable);
    if (!decodable) {
        note_rows_lost(*app_);
        return;
    }
    DecodeResult decoded = decode_message(message.text(), std::move(reused_));
    // A snapshot's text takes as much memory as its rows: it goes before the
    // rows are described and the replaced ones freed. A rejection's text is
    // kept, to tell whether it carried rows.
    if (std::holds_alternative<WsMessage>(decoded)) message.clear();
    reused_ = apply_feed_message(*app_, message.text(), std::move(decoded));
}

// A watcher needs no text when a message is streamed, and takes none decoded.
void AppFeedSink::streamed(StreamedMessage&& message) { apply_streamed_message(*app_, std::move(message)); }

void AppFeedSink::control_frame(std::string_view kind, std::string_view payload, bool applied) {
    if (watcher_) watcher_->control_frame(kind, payload, applied);
    if (applied) apply_feed_text(*app_, payload, TextOrigin::control);
}

void AppFeedSink::ended(const ConnectionEnding& ending) {
    note_connection_lost(*app_);
    if (watcher_) watcher_->ended(ending);
}

}  // namespace tv::feed
