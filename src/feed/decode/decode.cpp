#include "feed/decode/decode.hpp"

#include <new>
#include <optional>
#include <string>

#include <boost/json/parse_options.hpp>

#include "feed/decode/decode_parts.hpp"
#include "feed/decode/general_reader.hpp"
#include "feed/decode/json_bytes.hpp"
#include "feed/decode/rejection_reasons.hpp"
#include "feed/decode/usual_reader.hpp"

namespace tv::feed {

namespace {

Rejection out_of_memory() { return Rejection{"message too large for the memory available"}; }

Rejection trailing_content(std::size_t offset) {
    return Rejection{"unexpected character after the message at byte " + std::to_string(offset), offset};
}

// What the text holds where the parser stopped: `rest` runs from that byte,
// `before` is the last byte other than whitespace ahead of it (0 for none),
// and `at` its offset in the whole text.
JsonFault fault_at(const boost::json::error_code& error, std::string_view rest, char before, std::size_t at) {
    if (error == boost::json::error::too_deep) return JsonFault::too_deep;
    if (error == boost::json::error::incomplete || rest.empty()) return JsonFault::incomplete;
    if (error != boost::json::error::syntax) return JsonFault::other;
    // A part may end inside the word: its start is enough.
    const auto starts = [&](std::string_view word) { return word.starts_with(rest.substr(0, word.size())); };
    if (at == 0 && starts("\xEF\xBB\xBF")) return JsonFault::byte_order_mark;
    const char c = rest.front();
    if (starts("NaN")) return JsonFault::nan;
    if (starts("Infinity")) return JsonFault::infinity;
    if (before == ',' && c == '}') return JsonFault::comma_before_brace;
    if (before == ',' && c == ']') return JsonFault::comma_before_square;
    if (c == '\'') return JsonFault::single_quote;
    if (c == '/') return JsonFault::comment;
    // Whitespace between values is JSON; a control byte the parser stops at is inside a string.
    if (static_cast<unsigned char>(c) < 0x20) return JsonFault::control_character;
    return JsonFault::unexpected_byte;
}

// The last byte of `text` that is not whitespace, or `otherwise`.
char last_significant(std::string_view text, char otherwise) {
    for (std::size_t i = text.size(); i > 0; --i) {
        if (!is_json_whitespace(text[i - 1])) return text[i - 1];
    }
    return otherwise;
}

}  // namespace

DecodeResult decode_message(std::string_view text) { return decode_message(text, {}); }

// The message the server sends is read by a reader that knows its shape; any
// other text, and every rejection, goes through the general decoder.
DecodeResult decode_message(std::string_view text, std::vector<model::SymbolRow>&& reused) {
    try {
        if (std::optional<WsMessage> message = read_usual_message(text, std::move(reused))) return std::move(*message);
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
    return decode_message_parts({&text, 1});
}

struct PartsDecoder::State {
    boost::json::basic_parser<GeneralReader> parser{parse_options()};
    std::size_t offset = 0;  // bytes written before the next part
    char last_byte = 0;      // the last byte written that is not whitespace
    bool written_last = false;
    std::optional<DecodeResult> outcome;  // settled early by a rejection

    static boost::json::parse_options parse_options() {
        boost::json::parse_options options;
        options.max_depth = max_json_nesting;
        return options;
    }
};

PartsDecoder::PartsDecoder(std::size_t text_size) : state_(std::make_unique<State>()) {
    state_->parser.handler().set_text_size(text_size);
}

PartsDecoder::~PartsDecoder() = default;

void PartsDecoder::write(std::string_view part, bool last) {
    State& s = *state_;
    s.written_last = last;
    if (s.outcome) return;
    try {
        if (s.parser.done()) {
            // Past the value only whitespace may follow, in any part.
            for (std::size_t at = 0; at < part.size(); ++at) {
                if (!is_json_whitespace(part[at])) {
                    s.outcome = trailing_content(s.offset + at);
                    return;
                }
            }
            s.offset += part.size();
            return;
        }
        boost::json::error_code ec;
        const std::size_t used = s.parser.write_some(!last, part.data(), part.size(), ec);
        if (ec) {
            const std::size_t at = s.offset + used;
            const std::string& failure = s.parser.handler().failure();
            if (!failure.empty()) {
                s.outcome = Rejection{failure, at};
                return;
            }
            const std::string_view rest = part.substr(used);
            const JsonFault fault = fault_at(ec, rest, last_significant(part.substr(0, used), s.last_byte), at);
            s.outcome = Rejection{reason::invalid_json(at, fault, rest.empty() ? 0 : rest.front(), ec.message()), at};
            return;
        }
        if (used < part.size()) {
            s.outcome = trailing_content(s.offset + used);
            return;
        }
        s.offset += part.size();
        s.last_byte = last_significant(part, s.last_byte);
    } catch (const std::bad_alloc&) {
        s.outcome = out_of_memory();
    }
}

DecodeResult PartsDecoder::finish() {
    State& s = *state_;
    if (!s.written_last) write({}, true);
    if (s.outcome) return std::move(*s.outcome);
    if (!s.parser.done()) {
        return Rejection{reason::invalid_json(s.offset, JsonFault::incomplete), s.offset};
    }
    return s.parser.handler().take_message();
}

DecodeResult decode_message_parts(std::span<const std::string_view> parts) {
    std::size_t text_size = 0;
    for (const std::string_view part : parts) text_size += part.size();
    PartsDecoder decoder(text_size);
    for (std::size_t i = 0; i < parts.size(); ++i) decoder.write(parts[i], i + 1 == parts.size());
    return decoder.finish();
}

}  // namespace tv::feed
