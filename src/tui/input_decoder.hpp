#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "tui/event.hpp"

namespace tv::tui {

// What decoding the front of the input gave.
//  - event set: one event, made of the first `consumed` bytes.
//  - no event, consumed > 0: bytes skipped (garbage or an unknown sequence).
//  - no event, consumed == 0: an incomplete sequence; wait for more bytes.
struct DecodeStep {
    std::optional<Event> event;
    std::size_t consumed = 0;
};

// Decodes the first event at the front of `bytes`; pure, reads nothing past
// `bytes`. `more_may_follow` false means no further bytes came within the
// escape wait, so whatever is there must be resolved now: a lone ESC is the
// Esc key and an incomplete sequence is skipped. With more_may_follow false
// and non-empty input, consumed is always > 0.
DecodeStep decode_input(std::string_view bytes, bool more_may_follow);

}  // namespace tv::tui
