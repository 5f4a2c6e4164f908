#pragma once

#include <span>
#include <string>
#include <variant>

#include "client/session_run.hpp"
#include "command_line/command_line.hpp"

namespace tv::feed_tool {

// The options of each verb that reads messages: its parser and its help are
// made from these, and its defaults are written here only.
std::span<const OptionSpec> check_options_table();
std::span<const OptionSpec> probe_options_table();
std::span<const OptionSpec> record_options_table();
std::span<const OptionSpec> receive_options_table();

// The time limits --connect-timeout and --seconds give, or why they are not usable.
std::variant<SessionLimits, std::string> session_limits(const ParsedArgs& args);

}  // namespace tv::feed_tool
