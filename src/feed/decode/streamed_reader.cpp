#include "feed/decode/streamed_reader.hpp"

#include <utility>

#include "feed/decode/feed_json.hpp"
#include "feed/decode/json_bytes.hpp"
#include "feed/decode/usual_reader.hpp"

namespace tv::feed {

namespace {

// Where the held text is read; tells a text that ends too soon from one of
// another shape.
struct Cursor {
    const char* p;
    const char* end;

    // Passes whitespace; false when the text ends first.
    bool more() {
        while (p != end && is_json_whitespace(*p)) ++p;
        return p != end;
    }
};

enum class Word : std::uint8_t { read, more, unusual };

// A quoted key or tag of plain ASCII bytes at the cursor.
Word plain_word(Cursor& at, std::string_view& word) {
    if (*at.p != '"') return Word::unusual;
    const char* const start = at.p + 1;
    const char* p = start;
    while (p != at.end && !stops_string(*p)) ++p;
    if (p == at.end) return Word::more;
    if (*p != '"') return Word::unusual;
    word = {start, static_cast<std::size_t>(p - start)};
    at.p = p + 1;
    return Word::read;
}

bool rows_tag(MessageTag tag) { return tag == MessageTag::snapshot || tag == MessageTag::update; }

std::string_view tag_word(MessageTag tag) { return tag == MessageTag::snapshot ? "snapshot" : "update"; }

// The text handed to the general decoder in place of staged rows is sent on
// in pieces of about this size.
constexpr std::size_t general_piece = 64 * 1024;

}  // namespace

void StreamedReader::append(std::string_view piece) {
    if (place_ == Place::general) {
        general_->write(piece, false);
        return;
    }
    pending_.append(piece);
    read(false);
}

StreamedMessage StreamedReader::finish() {
    if (place_ != Place::general) read(true);
    if (place_ == Place::general) return general_->finish();
    // Read whole in the usual shape.
    if (tag_ == MessageTag::snapshot) return StagedSnapshot{std::move(staged_)};
    return DecodeResult{Update{staged_.records()}};
}

void StreamedReader::read(bool last) {
    for (;;) {
        // A row cut by the end of what is held is tried again once the held
        // text has doubled, not at every piece: a server that sends a byte at
        // a time costs a few passes over each row, not one per byte.
        const std::size_t held = pending_.size() - cursor_;
        if (!last && held < retry_from_ && held < row_limit_) return;
        Step step = Step::unusual;
        switch (place_) {
            case Place::opening: step = opening(); break;
            case Place::first_row: step = row(true); break;
            case Place::after_row: step = row(false); break;
            case Place::closing: step = closing(last); break;
            case Place::complete:
            case Place::general: return;
        }
        if (step == Step::more && (last || held >= row_limit_)) step = Step::unusual;
        if (step == Step::more) {
            // What was read is dropped; the start of what was not stays.
            pending_.erase(0, cursor_);
            cursor_ = 0;
            retry_from_ = 2 * held;
            return;
        }
        retry_from_ = 0;
        if (step == Step::unusual) {
            hand_to_general(last);
            return;
        }
    }
}

// {"type":"snapshot","symbols":[ or {"symbols":[, spaced as JSON allows.
StreamedReader::Step StreamedReader::opening() {
    Cursor at{pending_.data() + cursor_, pending_.data() + pending_.size()};
    if (!at.more()) return Step::more;
    if (*at.p++ != '{') return Step::unusual;
    MessageTag tag = MessageTag::unknown;
    for (;;) {
        std::string_view key;
        if (!at.more()) return Step::more;
        if (const Word word = plain_word(at, key); word != Word::read)
            return word == Word::more ? Step::more : Step::unusual;
        if (!at.more()) return Step::more;
        if (*at.p++ != ':') return Step::unusual;
        if (!at.more()) return Step::more;
        if (key == "symbols") {
            if (*at.p++ != '[') return Step::unusual;
            tag_ = tag;
            tag_first_ = tag != MessageTag::unknown;
            cursor_ = static_cast<std::size_t>(at.p - pending_.data());
            place_ = Place::first_row;
            return Step::done;
        }
        std::string_view value;
        if (key != "type" || tag != MessageTag::unknown) return Step::unusual;
        if (const Word word = plain_word(at, value); word != Word::read)
            return word == Word::more ? Step::more : Step::unusual;
        tag = message_tag(value);
        if (!rows_tag(tag)) return Step::unusual;  // a ping is small: left to the general decoder
        if (!at.more()) return Step::more;
        if (*at.p++ != ',') return Step::unusual;
    }
}

// The next row, or the end of the list.
StreamedReader::Step StreamedReader::row(bool first) {
    Cursor at{pending_.data() + cursor_, pending_.data() + pending_.size()};
    if (!at.more()) return Step::more;
    if (*at.p == ']') {
        cursor_ = static_cast<std::size_t>(at.p + 1 - pending_.data());
        place_ = Place::closing;
        return Step::done;
    }
    if (!first) {
        if (*at.p++ != ',') return Step::unusual;
        if (!at.more()) return Step::more;
    }
    if (*at.p != '{') return Step::unusual;
    const std::size_t length = read_usual_row({at.p, static_cast<std::size_t>(at.end - at.p)}, scratch_);
    if (length == 0) return Step::more;  // cut by the end, or of another shape: more text tells
    staged_.add(scratch_);
    cursor_ = static_cast<std::size_t>(at.p + length - pending_.data());
    place_ = Place::after_row;
    return Step::done;
}

// What follows the list: the tag unless it came first, the object's end, and
// whitespace only. Judged once the text is whole.
StreamedReader::Step StreamedReader::closing(bool last) {
    if (!last) return Step::more;
    Cursor at{pending_.data() + cursor_, pending_.data() + pending_.size()};
    if (!at.more()) return Step::unusual;
    if (!tag_first_) {
        std::string_view key;
        std::string_view value;
        if (*at.p++ != ',' || !at.more() || plain_word(at, key) != Word::read || key != "type") return Step::unusual;
        if (!at.more() || *at.p++ != ':' || !at.more() || plain_word(at, value) != Word::read) return Step::unusual;
        tag_ = message_tag(value);
        if (!rows_tag(tag_) || !at.more()) return Step::unusual;
    }
    if (*at.p++ != '}' || at.more()) return Step::unusual;
    place_ = Place::complete;
    return Step::done;
}

// The general decoder reads the message from its start: the text read so far
// rebuilt from the staged rows (content the general decoder reads as the
// same rows), then what is held, then every later piece.
void StreamedReader::hand_to_general(bool last) {
    general_ = std::make_unique<PartsDecoder>(staged_.bytes() + pending_.size());
    if (place_ != Place::opening) {
        std::string text = "{";
        if (tag_first_) {
            text += R"("type":")";
            text += tag_word(tag_);
            text += "\",";
        }
        text += R"("symbols":[)";
        StagedRows::Reader reader(staged_);
        for (bool first = true; reader.next(scratch_); first = false) {
            if (!first) text += ',';
            append_row_json(text, scratch_, AbsentStyle::omit);
            if (text.size() >= general_piece) {
                general_->write(text, false);
                text.clear();
            }
        }
        if (place_ == Place::closing) text += ']';
        general_->write(text, false);
    }
    general_->write(std::string_view(pending_).substr(cursor_), last);
    place_ = Place::general;
    staged_ = StagedRows();
    std::string().swap(pending_);
    cursor_ = 0;
}

}  // namespace tv::feed
