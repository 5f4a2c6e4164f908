#include "feed/connect/feed_apply.hpp"

#include <mutex>
#include <variant>

#include "feed/decode/decode.hpp"

namespace {

std::unique_lock<std::mutex> lock_state(SharedApp& shared) {
    try {
        return std::unique_lock(shared.mutex);
    } catch (const std::system_error& error) {
        throw StateLockFailure(error.code());
    }
}

}  // namespace

void set_connected(SharedApp& shared, bool connected) {
    auto lock = lock_state(shared);
    shared.app.connected = connected;
}

void apply_feed_text(SharedApp& shared, std::string_view text) {
    // `decoded` outlives the lock below, so the rows a snapshot replaces (left
    // in its list) are freed after the mutex is released.
    DecodeResult decoded = decode_message(text);
    auto* message = std::get_if<WsMessage>(&decoded);
    if (message == nullptr) return;
    if (auto* snapshot = std::get_if<Snapshot>(message)) {
        auto lock = lock_state(shared);
        apply_snapshot(shared.app, std::move(snapshot->symbols));
    } else if (auto* update = std::get_if<Update>(message)) {
        auto lock = lock_state(shared);
        apply_update(shared.app, std::move(update->symbols));
    }
}
