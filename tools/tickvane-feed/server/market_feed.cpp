/*
 * Turns the simulated market into serialised feed messages. On each tick the market is stepped,
 * and the tick yields a full snapshot, an update listing the changed rows, or null. Feed keeps the
 * tick counter and one cached snapshot, so every caller within the same tick gets the same string.
 * Messages are shared pointers to const strings, so a single serialisation is handed to every
 * client.
 */
#include "server/market_feed.hpp"

#include <cmath>

#include "feed/decode/feed_json.hpp"

namespace tv::feed_tool {

namespace {

// Rows run to about 250 bytes; reserving avoids regrowing a large message.
constexpr std::size_t row_size_estimate = 300;

// A comma goes before every row but the first. The row's sim decides whether absent fields are
// left out or written as null.
void append_market_row(std::string& out, const Market& market, std::uint32_t index, bool first) {
    if (!first) out.push_back(',');
    feed::append_row_json(out, market.rows[index],
                          market.sims[index].omit_absent ? feed::AbsentStyle::omit : feed::AbsentStyle::null);
}

}  // namespace

std::string snapshot_json(const Market& market) {
    std::string out;
    // For example, 500 rows reserve 64 + 150000 bytes: room for the rows plus the message's
    // opening and closing text.
    out.reserve(64 + market.rows.size() * row_size_estimate);
    feed::begin_rows_message(out, "snapshot");
    for (std::uint32_t i = 0; i < market.rows.size(); ++i) append_market_row(out, market, i, i == 0);
    feed::end_rows_message(out);
    return out;
}

std::string update_json(const Market& market, std::span<const std::uint32_t> indices) {
    std::string out;
    out.reserve(64 + indices.size() * row_size_estimate);
    feed::begin_rows_message(out, "update");
    for (std::size_t i = 0; i < indices.size(); ++i) append_market_row(out, market, indices[i], i == 0);
    feed::end_rows_message(out);
    return out;
}

Feed make_feed(Market market, std::uint32_t interval_ms, std::uint32_t snapshot_every_seconds) {
    Feed feed;
    feed.market = std::move(market);
    // For example, 250 ms gives 0.25 s per step.
    feed.step_seconds = interval_ms / 1000.0;
    if (snapshot_every_seconds > 0) {
        // Rounds to the nearest whole number of ticks: 60 s at 250 ms is 240 ticks. 1 s at 3000 ms
        // rounds 0.33 down to 0, and the max raises that to 1, so every tick becomes a snapshot
        // tick.
        const double ticks = std::round(snapshot_every_seconds * 1000.0 / interval_ms);
        feed.snapshot_every_ticks = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(ticks));
    }
    return feed;
}

FeedMessage advance_feed(Feed& feed) {
    // The counter goes up before the step, so the first call is tick 1 and snapshot ticks fall on
    // multiples of snapshot_every_ticks, never on tick 0.
    ++feed.tick;
    step_market(feed.market, feed.step_seconds, feed.changed);
    // A snapshot tick sends the whole state even when no row changed. It goes through
    // current_snapshot, so a client joining in the same tick shares this string.
    if (feed.snapshot_every_ticks != 0 && feed.tick % feed.snapshot_every_ticks == 0) {
        return current_snapshot(feed);
    }
    // When no row changed there is no update, and null tells the caller to send nothing.
    if (feed.changed.empty()) return nullptr;
    return std::make_shared<const std::string>(update_json(feed.market, feed.changed));
}

FeedMessage current_snapshot(Feed& feed) {
    // The cache is rebuilt once the tick has moved past the one it was made at, because stepping
    // may have changed rows. Within one tick, repeated calls return the same pointer.
    if (!feed.snapshot || feed.snapshot_tick != feed.tick) {
        feed.snapshot = std::make_shared<const std::string>(snapshot_json(feed.market));
        feed.snapshot_tick = feed.tick;
    }
    return feed.snapshot;
}

FeedMessage ping_message() {
    // A function-local static, built on the first call and then shared by every ping.
    static const FeedMessage ping = std::make_shared<const std::string>(feed::ping_json);
    return ping;
}

}  // namespace tv::feed_tool
