#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "feed/decode/decode.hpp"
#include "feed/decode/decode_parts.hpp"
#include "feed/decode/message_tag.hpp"
#include "feed/decode/staged_rows.hpp"

namespace tv::feed {

// A snapshot whose rows are staged, to be written over the stored rows.
struct StagedSnapshot {
    StagedRows rows;
};

using StreamedMessage = std::variant<StagedSnapshot, DecodeResult>;

// The streamed reader: decodes one message as its text arrives, so that a
// large one is never held whole: rows of the usual shape are staged compactly
// as soon as each is complete and their text dropped; anything else goes on
// to the general reader, given the text read so far as the rows staged from
// it and what is still held. The outcome is the whole text's, a snapshot
// staged or the message or rejection, by the rule the readers share
// (fuzz/decode_fuzz.cpp).
class StreamedReader {
public:
    // A row still incomplete after this many bytes is left to the general decoder.
    static constexpr std::size_t default_row_limit = 64 * 1024;

    explicit StreamedReader(std::size_t row_limit = default_row_limit) : row_limit_(row_limit) {}

    // The next piece of the text.
    void append(std::string_view piece);
    // The outcome, once every piece is appended.
    StreamedMessage finish();

    // Bytes held for rows not yet complete, for checks.
    std::size_t held_bytes() const { return pending_.capacity(); }

private:
    enum class Place : std::uint8_t { opening, first_row, after_row, closing, complete, general };
    enum class Step : std::uint8_t { done, more, unusual };

    // Reads what `pending_` holds from `cursor_` on; `last` when no piece follows.
    void read(bool last);
    Step opening();
    Step row(bool first);
    Step closing(bool last);
    void hand_to_general(bool last);

    std::size_t row_limit_;
    Place place_ = Place::opening;
    std::string pending_;
    std::size_t cursor_ = 0;
    std::size_t retry_from_ = 0;            // held bytes before a cut row is tried again
    MessageTag tag_ = MessageTag::unknown;  // when "type" came before "symbols"
    bool tag_first_ = false;
    StagedRows staged_;
    model::SymbolRow scratch_;
    std::unique_ptr<PartsDecoder> general_;
};

}  // namespace tv::feed
