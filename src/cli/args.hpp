#pragma once

#include <cstdint>
#include <string>

namespace tv::cli {

// The program's two settings, read from the command line.
struct Args {
    std::string url;
    std::uint64_t max_rows = 50;
};

inline constexpr const char* default_url = "ws://scanner.local:30106/ws";
inline constexpr std::uint64_t default_max_rows = 50;

// Reads the process arguments into Args. For help and version it prints the text
// and ends the process with status 0; for any error it prints the report and ends
// the process with status 2. The terminal is untouched in every case.
// parse_command_line (cli/command_line.hpp) does the work without printing or exiting.
Args read_command_line(int argc, char** argv);

}  // namespace tv::cli
