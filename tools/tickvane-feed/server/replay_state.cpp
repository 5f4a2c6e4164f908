/*
 * Mirrors what a client would hold. Each replayed text is decoded with the client's decoder and
 * applied to an App model, and those rows are serialised on demand as a snapshot for clients that
 * join late. The serialised snapshot is cached and cleared by each applied snapshot or update, so
 * joins between two changes share one string.
 */
#include "server/replay_state.hpp"

#include <variant>

#include "feed/decode/decode.hpp"
#include "feed/decode/feed_json.hpp"

namespace tv::feed_tool {

void ReplayState::apply(std::string_view text) {
    feed::DecodeResult decoded = feed::decode_message(text);
    auto* message = std::get_if<feed::WsMessage>(&decoded);
    // Text that does not decode, and any message other than a snapshot or update, returns early
    // and leaves has_rows_ and the cached snapshot unchanged.
    if (message == nullptr) return;
    if (auto* snapshot = std::get_if<feed::Snapshot>(message)) {
        model::apply_snapshot(app_, std::move(snapshot->symbols));
    } else if (auto* update = std::get_if<feed::Update>(message)) {
        model::apply_update(app_, std::move(update->symbols));
    } else {
        return;
    }
    has_rows_ = true;
    snapshot_ = nullptr;
}

FeedMessage ReplayState::snapshot() {
    if (!has_rows_) return nullptr;
    if (!snapshot_) {
        std::string out;
        feed::begin_rows_message(out, "snapshot");
        bool first = true;
        for (const model::SymbolRow& row : app_.rows) {
            if (!first) out.push_back(',');
            // Absent fields are always written as null here, whatever the recorded messages did.
            feed::append_row_json(out, row, feed::AbsentStyle::null);
            first = false;
        }
        feed::end_rows_message(out);
        snapshot_ = std::make_shared<const std::string>(std::move(out));
    }
    return snapshot_;
}

}  // namespace tv::feed_tool
