#pragma once

#include <span>
#include <string>
#include <variant>

#include "cli/args.hpp"

namespace tv::cli {

// How a command line ends the process instead of yielding Args: help, version
// or an error report, with the status to exit with.
struct CommandLineExit {
    int status = 0;
    std::string out;  // for standard output
    std::string err;  // for standard error
};

using CommandLineOutcome = std::variant<Args, CommandLineExit>;

// Whether each stream gets the terminal styling (bold headings, red "error:").
struct StreamStyles {
    bool out = false;
    bool err = false;
};

// Reads the process arguments, the program path first, as raw bytes. Pure and
// total: any bytes give either Args or the texts and status to exit with.
CommandLineOutcome parse_command_line(std::span<const std::string> argv, StreamStyles styles);

}  // namespace tv::cli
