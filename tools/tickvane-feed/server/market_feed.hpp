#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "market/market.hpp"

namespace tv::feed_tool {

// One serialised feed message, shared by every client that sends it.
using FeedMessage = std::shared_ptr<const std::string>;

// The market and what the server pushes from it, tick by tick.
struct Feed {
    Market market;
    double step_seconds = 0;
    std::uint64_t snapshot_every_ticks = 0;  // 0: snapshots only for new clients
    std::uint64_t tick = 0;
    FeedMessage snapshot;  // the current state, once asked for
    std::uint64_t snapshot_tick = 0;
    std::vector<std::uint32_t> changed;
};

Feed make_feed(Market market, std::uint32_t interval_ms, std::uint32_t snapshot_every_seconds);

// Moves the market one tick on. Returns the message for every client: a full
// snapshot on snapshot ticks, otherwise an update with the rows that changed,
// or null when none did.
FeedMessage advance_feed(Feed& feed);

// A full snapshot of the market as it stands, serialised at most once per tick.
FeedMessage current_snapshot(Feed& feed);

FeedMessage ping_message();

std::string snapshot_json(const Market& market);
std::string update_json(const Market& market, std::span<const std::uint32_t> indices);

}  // namespace tv::feed_tool
