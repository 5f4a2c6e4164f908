#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace tv::feed_tool {

struct ServeOptions {
    std::string host = "127.0.0.1";  // an IP address literal
    std::uint16_t port = 30106;      // 0 lets the system pick one
    std::uint64_t seed = 1;
    std::uint32_t symbols = 500;
    std::uint32_t interval_ms = 250;
    std::uint32_t snapshot_every_seconds = 60;
    std::uint32_t ping_every_seconds = 15;
    std::uint32_t max_backlog_mib = 64;
    std::string tls_cert;  // both empty: plain ws
    std::string tls_key;
    bool stats = false;
    bool help = false;
    std::string replay;  // a recording to serve instead of the simulated market
    double speed = 1;
    bool loop = false;
};

extern const char* const serve_usage;

// Reads `serve [OPTIONS]`; argv[0] is "serve". Options take their value as the
// next argument or after "=".
base::Result<ServeOptions> parse_serve_options(int argc, char** argv);

// The names of the options the parser knows, "--help" aside.
std::vector<std::string_view> serve_option_names();

}  // namespace tv::feed_tool
