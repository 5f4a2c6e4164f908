#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace tv::feed_tool {

// Whether `text` is exactly one strict JSON value (RFC 8259, UTF-8), with
// nothing around it, not even whitespace.
bool is_bare_json_value(std::string_view text);

// One member of a JSON object as written: its key decoded, its value as the
// exact text it was written with, without the whitespace around it.
struct JsonMember {
    std::string key;
    std::string_view value;
};

// The members of the object `text` holds (whitespace around it allowed), in
// order. Only the object's own structure is checked, not the values: callers
// read the ones they use.
base::Result<std::vector<JsonMember>> object_members(std::string_view text);

// The decoded text of a JSON string literal; nothing when `literal` is not one.
std::optional<std::string> json_string_value(std::string_view literal);

}  // namespace tv::feed_tool
