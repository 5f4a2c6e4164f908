#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "feed/decode/decode.hpp"

namespace tv::feed_tool {

// "1 row", "3 rows": a count with its noun.
std::string counted(std::uint64_t count, const char* one, const char* many);

// "ok snapshot 3 rows", "ok ping" or "rejected: REASON": what the client's
// decoder makes of one message, as `check` prints it.
std::string outcome_text(const feed::DecodeResult& result);

// Counts messages by what the decoder makes of them.
struct MessageTally {
    std::uint64_t snapshots = 0, snapshot_rows = 0;
    std::uint64_t updates = 0, update_rows = 0;
    std::uint64_t pings = 0;
    std::uint64_t rejected = 0;
    std::uint64_t skipped = 0;  // binary messages that are not UTF-8

    std::uint64_t total() const { return snapshots + updates + pings + rejected + skipped; }
    bool all_decoded() const { return rejected == 0 && skipped == 0; }

    // Counts one decoded text; returns the rejection, if it is one.
    const feed::Rejection* add(const feed::DecodeResult& result);

    // One line per kind seen: "update: 39 messages, 4213 rows".
    std::vector<std::string> lines() const;
};

}  // namespace tv::feed_tool
