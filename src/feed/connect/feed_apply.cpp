#include "feed/connect/feed_apply.hpp"

#include <malloc.h>

#include <mutex>
#include <variant>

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

void set_connected(model::SharedApp& shared, bool connected) {
    auto lock = lock_state(shared);
    shared.app.connected = connected;
}

void note_heard(model::SharedApp& shared) {
    auto lock = lock_state(shared);
    ++shared.app.heard;
}

std::vector<model::SymbolRow> apply_feed_message(model::SharedApp& shared, DecodeResult&& decoded) {
    auto* message = std::get_if<WsMessage>(&decoded);
    if (message == nullptr) {
        note_heard(shared);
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
            ++shared.app.heard;
        }
        // The replaced rows are as large as the new ones, and the allocator
        // would keep their pages for the next snapshot a minute later.
        ::malloc_trim(0);
    } else if (auto* update = std::get_if<Update>(message)) {
        {
            auto lock = lock_state(shared);
            model::apply_update(shared.app, update->symbols);
            ++shared.app.heard;
        }
        if (update->symbols.size() <= reused_rows_limit) return std::move(update->symbols);
    } else {
        note_heard(shared);
    }
    return {};
}

void apply_streamed_message(model::SharedApp& shared, StreamedMessage&& streamed) {
    auto* staged = std::get_if<StagedSnapshot>(&streamed);
    if (staged == nullptr) {
        (void)apply_feed_message(shared, std::get<DecodeResult>(std::move(streamed)));
        return;
    }
    {
        StagedRows::Reader reader(staged->rows);
        auto lock = lock_state(shared);
        model::apply_snapshot(shared.app, staged->rows.size(), [&reader](model::SymbolRow& row) { reader.next(row); });
        ++shared.app.heard;
    }
    // The staged rows, and the rows a larger snapshot dropped, go back too.
    staged->rows = StagedRows();
    ::malloc_trim(0);
}

void apply_feed_text(model::SharedApp& shared, std::string_view text) {
    (void)apply_feed_message(shared, decode_message(text));
}

}  // namespace tv::feed
