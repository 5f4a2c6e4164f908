#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "feed/decode/row_members.hpp"

namespace tv::feed {

// Every reason the decoder gives for rejecting a message, in the words it
// gives it. A reason names the place first: "row N: ", then "key "K": " inside
// a row, then what was wrong.

// The kind of a JSON value met where it does not belong.
enum class Found : std::uint8_t { object, array, string, number, boolean, null };

// What stopped the JSON parser, as far as the text at that byte tells.
enum class JsonFault : std::uint8_t {
    byte_order_mark,      // EF BB BF before the value
    nan,                  // NaN
    infinity,             // Infinity or -Infinity
    comma_before_brace,   // {"a":1,}
    comma_before_square,  // [1,]
    single_quote,         // 'text'
    comment,              // /* */ or //
    control_character,    // a raw tab or line feed inside a string
    unexpected_byte,      // anything else the grammar does not allow there
    too_deep,             // nested past the limit
    incomplete,           // the text ends inside the value
    other,                // the parser's own words say it best (a lone surrogate)
};

namespace reason {

// Places.
std::string in_row(std::size_t row, std::string_view reason);
std::string in_member(std::string_view key, std::string_view reason);

// The message itself, an object or an array.
std::string message_not_container(Found found);
std::string type_not_first(Found found);          // message array
std::string type_not_string(Found found);         // message object
std::string row_list_not_second(Found found);     // message array
std::string row_list_not_array(Found found);      // message object
std::string extra_message_element(bool is_ping);  // message array
std::string empty_message_array();
std::string message_array_without_rows();
std::string missing_key(std::string_view key);
std::string key_twice(std::string_view key);
std::string unknown_type(std::string_view text);

// Text that is not JSON: the byte where it stops being so, what is wrong
// there and what to write instead. `met` is the byte at `at`, shown for an
// unexpected one; `parser_words` serve for `other`.
std::string invalid_json(std::size_t at, JsonFault fault, char met = 0, std::string_view parser_words = {});

// A row, and its members.
std::string row_not_container(Found found);
std::string row_array_too_long();
std::string row_array_size(std::size_t values);
std::string member_not_of_kind(MemberKind expected, Found found);
// A number that `expected` cannot hold: a string member, a float beyond the
// double range, an integer member given a fraction, an exponent or a value
// out of its range.
std::string number_not_of_kind(MemberKind expected, std::string_view text);

// A value met where the handler expects none.
std::string unexpected(Found found);

}  // namespace reason

}  // namespace tv::feed
