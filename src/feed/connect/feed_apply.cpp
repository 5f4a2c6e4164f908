#include "feed/connect/feed_apply.hpp"

#include <mutex>
#include <variant>

#include "feed/decode/decode.hpp"

void set_connected(SharedApp& shared, bool connected) {
    std::lock_guard lock(shared.mutex);
    shared.app.connected = connected;
}

void apply_feed_text(SharedApp& shared, std::string_view text) {
    // `decoded` outlives the lock below, so the rows a snapshot replaces (left
    // in its list) are freed after the mutex is released.
    DecodeResult decoded = decode_message(text);
    auto* message = std::get_if<WsMessage>(&decoded);
    if (message == nullptr) return;
    if (auto* snapshot = std::get_if<Snapshot>(message)) {
        std::lock_guard lock(shared.mutex);
        apply_snapshot(shared.app, std::move(snapshot->symbols));
    } else if (auto* update = std::get_if<Update>(message)) {
        std::lock_guard lock(shared.mutex);
        apply_update(shared.app, std::move(update->symbols));
    }
}
