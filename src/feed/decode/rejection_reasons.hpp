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
