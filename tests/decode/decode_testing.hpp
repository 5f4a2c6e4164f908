#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/decode/decode.hpp"
#include "feed_text/feed_text.hpp"

namespace tv::feed {

// Builders of feed message texts and a one-line summary of a decode outcome,
// so tables of cases read like the wire.

using JsonMembers = std::vector<std::pair<std::string, std::string>>;  // key, raw JSON value

// The eight required keys with plain values.
JsonMembers minimal_row_members(std::string_view sym = "AAPL");
// All fifteen keys, as the server sends them.
JsonMembers full_row_members(std::string_view sym = "AAPL");

// `members` with `key` set to the raw JSON `value` (replaced in place, or added at the end).
JsonMembers with_member(JsonMembers members, std::string_view key, std::string_view value);
// `members` without `key`.
JsonMembers without_member(JsonMembers members, std::string_view key);

std::string json_object(const JsonMembers& members);
std::string minimal_row(std::string_view sym = "AAPL");
std::string full_row(std::string_view sym = "AAPL");

// {"type":TYPE,"symbols":[ROWS...]}
using test_support::feed_message;

// The rows that minimal_row and full_row decode to.
model::SymbolRow minimal_row_value(std::string_view sym = "AAPL");
model::SymbolRow full_row_value(std::string_view sym = "AAPL");

// "snapshot N", "update N", "ping", or "rejected: REASON".
std::string outcome(const DecodeResult& result);
std::string outcome_of(std::string_view text);

// The decoded message; fails the current test when rejected.
WsMessage decoded(std::string_view text);

}  // namespace tv::feed
