#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "tui/input/event.hpp"

namespace tv::tui {

// What decoding the front of the input gave.
//  - event set: one event, made of the first `consumed` bytes.
//  - no event, consumed > 0: bytes skipped (garbage or an unknown sequence).
//  - no event, consumed == 0: an incomplete sequence; wait for more bytes.
// A paste whose end marker has not come yet gives a PasteEvent with the text
// so far and `paste_open` set: the bytes that follow are more of its text, to
// be read with decode_paste_text until it ends.
struct DecodeStep {
    std::optional<Event> event;
    std::size_t consumed = 0;
    bool paste_open = false;
};

// The text of an open paste at the front of `bytes`: the first `text_length`
// bytes are text, `consumed` bytes are used up (the text and, once `ended`,
// the end marker). While more may follow, bytes that could begin the end
// marker wait; once nothing more follows, the paste ends where the bytes end.
struct PasteStep {
    std::size_t text_length = 0;
    std::size_t consumed = 0;
    bool ended = false;
};
PasteStep decode_paste_text(std::string_view bytes, bool more_may_follow);

// Decodes the first event at the front of `bytes`; pure, reads nothing past
// `bytes`. `more_may_follow` false means no further bytes came within the
// escape wait, so whatever is there must be resolved now: a lone ESC is the
// Esc key and an incomplete sequence is skipped. With more_may_follow false
// and non-empty input, consumed is always > 0.
DecodeStep decode_input(std::string_view bytes, bool more_may_follow);

}  // namespace tv::tui
