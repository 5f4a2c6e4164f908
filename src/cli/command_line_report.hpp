#pragma once

#include <string>
#include <string_view>

#include "cli/command_line_options.hpp"

namespace tv::cli {

// Why a command line was refused.
enum class CommandLineFault {
    unknown_argument,  // an option the command lacks, or any argument that is no option
    missing_value,     // a value option with nothing after it
    used_twice,        // a value option given more than once
    invalid_value,     // a value its option cannot take
    invalid_utf8,      // a value that is not valid UTF-8
    unexpected_value,  // "=value" attached to a flag
};

struct CommandLineError {
    CommandLineFault fault;
    std::string text;                        // the argument or value concerned, as valid UTF-8
    const OptionSpec* option = nullptr;      // the option concerned, if any
    std::string reason;                      // why the value was refused (invalid_value)
    const OptionSpec* suggestion = nullptr;  // a known option spelled like the unknown one
};

// The texts below carry the usual terminal styling when `styled` is set and are
// plain otherwise. `program` is the name shown in the usage line.
std::string help_text(std::string_view program, bool styled);
std::string version_text();
std::string error_report(const CommandLineError& error, std::string_view program, bool styled);

}  // namespace tv::cli
