#pragma once

#include <cstdint>
#include <string_view>

namespace tv::feed {

// The kinds of message a "type" value names; unknown for any other word.
enum class MessageTag : std::uint8_t { unknown, snapshot, update, ping };

constexpr MessageTag message_tag(std::string_view word) {
    if (word == "snapshot") return MessageTag::snapshot;
    if (word == "update") return MessageTag::update;
    if (word == "ping") return MessageTag::ping;
    return MessageTag::unknown;
}

}  // namespace tv::feed
