/*
 * Keeps the bytes that an unfinished sequence still needs in pending_ and decodes from its front
 * on each push or settle. Outside a paste, each step goes to decode_input. Once a step opens a
 * paste, later bytes go to decode_paste_text and gather in paste_ until the end marker, and then
 * one PasteEvent is queued.
 */
#include "tui/input/input_stream.hpp"

#include <utility>

#include "tui/input/input_decoder.hpp"

namespace tv::tui {

void InputStream::push(std::string_view bytes) {
    pending_.append(bytes);
    decode(false);
}

void InputStream::settle() { decode(true); }

Event InputStream::take() {
    Event event = std::move(ready_.front());
    ready_.pop_front();
    return event;
}

void InputStream::add_to_paste(std::string_view text) {
    // paste_ never grows past max_paste_bytes, so room cannot underflow; any text beyond it is
    // dropped.
    std::size_t room = max_paste_bytes - paste_->size();
    paste_->append(text.substr(0, room));
}

void InputStream::decode(bool settled) {
    std::string_view rest = pending_;
    for (;;) {
        if (paste_) {
            // When settled, more may not follow, so an open paste ends with whatever bytes are
            // there.
            PasteStep step = decode_paste_text(rest, !settled);
            add_to_paste(rest.substr(0, step.text_length));
            rest.remove_prefix(step.consumed);
            if (!step.ended) break;
            ready_.emplace_back(PasteEvent{std::move(*paste_)});
            paste_.reset();
            continue;
        }
        if (rest.empty()) break;
        DecodeStep step = decode_input(rest, !settled);
        // A step that consumes nothing means waiting for more bytes; settled decoding of non-empty
        // input always consumes something.
        if (step.consumed == 0) break;
        rest.remove_prefix(step.consumed);
        if (step.paste_open) {
            paste_.emplace();
            add_to_paste(std::get<PasteEvent>(*step.event).text);
        } else if (step.event) {
            ready_.push_back(std::move(*step.event));
        }
    }
    // rest views pending_ until this point, so the decoded prefix is erased only at the end.
    pending_.erase(0, pending_.size() - rest.size());
}

}  // namespace tv::tui
