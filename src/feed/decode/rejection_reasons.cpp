/*
 * Builds every rejection reason the decoder gives, each as one readable line. Two switches turn
 * found and expected value kinds into words, and quoted_key renders a member key. Place prefixes
 * from in_row and in_member wrap an already built reason, so a member fault inside a row reads row
 * N: key "K": expected .... Text copied from a message goes through clip_text or quote_text, and
 * integer number faults pass to non_integer_reason with the member's range in words.
 */
#include "feed/decode/rejection_reasons.hpp"

#include <cstdio>

#include "feed/decode/json_bytes.hpp"
#include "feed/decode/number_text.hpp"
#include "feed/decode/reason_text.hpp"

namespace tv::feed::reason {

namespace {

// Each Found enumerator has its own case; the trailing return serves only a value outside them.
std::string found_words(Found found) {
    switch (found) {
        case Found::object: return "an object";
        case Found::array: return "an array";
        case Found::string: return "a string";
        case Found::number: return "a number";
        case Found::boolean: return "a boolean";
        case Found::null: return "null";
    }
    return "a value";
}

// For count32 the words carry the same range, 0 to 4294967295, that number_not_of_kind passes for
// it.
const char* expected_words(MemberKind kind) {
    switch (kind) {
        case MemberKind::text: return "a string";
        case MemberKind::float64: return "a number";
        case MemberKind::int64: return "an integer";
        case MemberKind::count32: return "an integer from 0 to 4294967295";
    }
    return "a value";
}

// Unlike quote_text, the key is neither clipped nor escaped.
std::string quoted_key(std::string_view key) { return "key \"" + std::string(key) + "\""; }

}  // namespace

// Nesting in_row(3, in_member("vol", r)) gives row 3: key "vol": r.
std::string in_row(std::size_t row, std::string_view reason) {
    return "row " + std::to_string(row) + ": " + std::string(reason);
}

std::string in_member(std::string_view key, std::string_view reason) {
    return quoted_key(key) + ": " + std::string(reason);
}

std::string message_not_container(Found found) {
    return "message: expected an object or an array, found " + found_words(found);
}

std::string type_not_first(Found found) {
    return "message array: expected the type string first, found " + found_words(found);
}

std::string type_not_string(Found found) { return "key \"type\": expected a string, found " + found_words(found); }

std::string row_list_not_second(Found found) {
    return "message array: expected the row list, found " + found_words(found);
}

std::string row_list_not_array(Found found) {
    return "key \"symbols\": expected an array, found " + found_words(found);
}

// The words depend on whether the type was "ping", which takes no row list.
std::string extra_message_element(bool is_ping) {
    return is_ping ? "message array: \"ping\" takes no further value"
                   : "message array: more than the type and the row list";
}

std::string empty_message_array() { return "empty message array"; }

std::string message_array_without_rows() { return "message array: missing the row list"; }

// Only unexpected_byte reads `met` and only other reads `parser_words`; every reason starts with
// the byte offset `at`.
std::string invalid_json(std::size_t at, JsonFault fault, char met, std::string_view parser_words) {
    std::string words;
    switch (fault) {
        case JsonFault::byte_order_mark: words = "a byte-order mark before the JSON (write UTF-8 without one)"; break;
        case JsonFault::nan: words = "NaN is not JSON (write null, or leave the key out)"; break;
        case JsonFault::infinity: words = "Infinity is not JSON (write null, or leave the key out)"; break;
        case JsonFault::comma_before_brace: words = "a comma before \"}\" (remove it)"; break;
        case JsonFault::comma_before_square: words = "a comma before \"]\" (remove it)"; break;
        case JsonFault::single_quote: words = "single quotes (JSON strings use \")"; break;
        case JsonFault::comment: words = "a comment (JSON has none)"; break;
        case JsonFault::control_character:
            words = "a control character inside a string (escape it, such as \\t or \\n)";
            break;
        case JsonFault::unexpected_byte: {
            const auto byte = static_cast<unsigned char>(met);
            // Printable ASCII from 0x21 to 0x7E is shown quoted, so '}' gives unexpected "}"; a
            // space, a control byte or a non-ASCII byte is shown in hex, so 0xC3 gives unexpected
            // byte 0xC3.
            if (byte > 0x20 && byte < 0x7F) {
                words = "unexpected " + quote_text(std::string_view(&met, 1));
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", byte);
                words = std::string("unexpected byte ") + hex;
            }
            break;
        }
        case JsonFault::too_deep:
            words = "nested more than " + std::to_string(max_json_nesting) + " levels deep";
            break;
        case JsonFault::incomplete: words = "the text ends inside the JSON value (cut short?)"; break;
        // The parser's own words are used as given, without clipping.
        case JsonFault::other: words = parser_words; break;
    }
    return "invalid JSON at byte " + std::to_string(at) + ": " + words;
}

std::string missing_key(std::string_view key) { return "missing " + quoted_key(key); }

std::string key_twice(std::string_view key) { return quoted_key(key) + " occurs twice"; }

std::string unknown_type(std::string_view text) { return "unknown message type " + quote_text(text); }

std::string row_not_container(Found found) { return "expected an object or an array, found " + found_words(found); }

// With the fifteen members of row_members, a positional row of 14 values reads array has 14
// values, expected 15.
std::string row_array_too_long() { return "array has more than " + std::to_string(row_member_count) + " values"; }

std::string row_array_size(std::size_t values) {
    return "array has " + std::to_string(values) + " values, expected " + std::to_string(row_member_count);
}

std::string member_not_of_kind(MemberKind expected, Found found) {
    return std::string("expected ") + expected_words(expected) + ", found " + found_words(found);
}

// For a text member a number is simply the wrong kind; for float64 the only fault named is a
// magnitude beyond the double range; the integer kinds hand their range in words to
// non_integer_reason, which names -0, an exponent or a fraction before blaming the range.
std::string number_not_of_kind(MemberKind expected, std::string_view text) {
    switch (expected) {
        case MemberKind::text: return member_not_of_kind(expected, Found::number);
        case MemberKind::float64: return "number " + clip_text(text) + " is beyond the 64-bit float range";
        case MemberKind::int64: return non_integer_reason(text, "-9223372036854775808 to 9223372036854775807");
        case MemberKind::count32: return non_integer_reason(text, "0 to 4294967295");
    }
    // Reached only for a MemberKind outside the four enumerators.
    return unexpected(Found::number);
}

std::string unexpected(Found found) { return "unexpected " + found_words(found); }

}  // namespace tv::feed::reason
