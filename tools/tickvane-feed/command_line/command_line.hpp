#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tv::feed_tool {

// Every verb reports unusable arguments the same way: the error, then a line
// that points to the verb's help. Returns 2, the status for them.
int usage_error(std::string_view verb, std::string_view message);

// The value of option `name` at argv[i], given as "--name VALUE" (which
// advances i) or "--name=VALUE"; nothing when argv[i] is another argument.
// `missing` is set when the option is there without a value.
std::optional<std::string> option_value(int argc, char** argv, int& i, std::string_view name, bool& missing);

// A whole number of seconds from `low` to `high`, or nothing.
std::optional<long> whole_seconds(std::string_view text, long low, long high);

}  // namespace tv::feed_tool
