#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "command_line/command_line.hpp"

namespace tv::feed_tool {

// The defaults are those of serve_options_table(), set by the parser.
struct ServeOptions {
    std::string host;        // an IP address literal
    std::uint16_t port = 0;  // 0 lets the system pick one
    std::uint64_t seed = 0;
    std::uint32_t symbols = 0;
    std::uint32_t interval_ms = 0;
    std::uint32_t snapshot_every_seconds = 0;
    std::uint32_t ping_every_seconds = 0;
    std::uint32_t max_backlog_mib = 0;
    std::string tls_cert;  // both empty: plain ws
    std::string tls_key;
    bool stats = false;
    bool help = false;
    std::string replay;  // a recording to serve instead of the simulated market
    double speed = 0;
    bool loop = false;
};

// serve's options, from which its parser and its help are made.
std::span<const OptionSpec> serve_options_table();

std::string serve_usage();

// Reads `serve [OPTIONS]`; argv[0] is "serve". Options take their value as the
// next argument or after "=".
base::Result<ServeOptions> parse_serve_options(int argc, char** argv);

// The names of the options the parser knows, "--help" aside.
std::vector<std::string_view> serve_option_names();

}  // namespace tv::feed_tool
