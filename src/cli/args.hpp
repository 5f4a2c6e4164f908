#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/feed_defaults.hpp"
#include "base/fixed_text.hpp"

namespace tv::cli {

// The program's two settings, read from the command line.
struct Args {
    std::string url;
    std::uint64_t max_rows = base::default_row_limit;
};

// A scanner server on the local network, at the feed's usual port and path.
inline constexpr auto default_url_text =
    base::FixedText<64>{}.append("ws://scanner.local:").append_decimal(base::feed_port).append(base::feed_path);
inline constexpr std::string_view default_url = default_url_text.view();
inline constexpr std::uint64_t default_max_rows = base::default_row_limit;
inline constexpr auto default_max_rows_text = base::decimal_text(default_max_rows);

// Reads the process arguments into Args. For help and version it prints the text
// and ends the process with status 0; for any error it prints the report and ends
// the process with status 2. The terminal is untouched in every case.
// parse_command_line (cli/command_line.hpp) does the work without printing or exiting.
Args read_command_line(int argc, char** argv);

}  // namespace tv::cli
