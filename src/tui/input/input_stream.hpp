#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "tui/input/event.hpp"

namespace tv::tui {

// Terminal input as it arrives, in pieces of any size, turned into events:
// the bytes an unfinished sequence needs are kept until the rest comes, and a
// paste is gathered across pieces into one PasteEvent. Pure: the caller reads
// the bytes and decides when no more are coming.
class InputStream {
public:
    // A paste keeps at most this much of its text; the rest is dropped up to
    // its end marker, so a huge paste costs no more memory than this.
    static constexpr std::size_t max_paste_bytes = 1 << 20;

    // Takes the next bytes and decodes every event they complete.
    void push(std::string_view bytes);
    // No more bytes came within the wait: resolves what is unfinished (a lone
    // ESC is the Esc key, a cut sequence is dropped, an open paste ends).
    void settle();

    bool has_event() const { return !ready_.empty(); }
    // The oldest decoded event; call only when has_event().
    Event take();

    // Whether bytes or a paste wait for more input (and so for settle()).
    bool unsettled() const { return !pending_.empty() || paste_.has_value(); }
    bool in_paste() const { return paste_.has_value(); }

private:
    void decode(bool settled);
    void add_to_paste(std::string_view text);

    std::string pending_;
    std::optional<std::string> paste_;  // the text of the open paste so far
    std::deque<Event> ready_;
};

}  // namespace tv::tui
