/*
 * Holds each message-reading verb's options as constexpr tables, which cli::well_formed checks at
 * compile time, and turns the parsed --connect-timeout and --seconds into SessionLimits. The
 * tables give each verb's parser and help text. session_limits reads its values through
 * number_value, which checks them against seconds_range.
 */
#include "client/verb_options.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace tv::feed_tool {

namespace {

// No reading at all would leave nothing to report, so every time limit is a
// second at least.
constexpr NumberRange seconds_range{1, 86'400};

// Shared by the probe, record and receive tables so that its default and range are written once.
// Its default value fills the parsed map, so the connect limit is always present after parsing.
constexpr OptionSpec connect_timeout{.name = "--connect-timeout",
                                     .value = "<N>",
                                     .help = "seconds for resolving, connecting, TLS and\nthe handshake together",
                                     .default_value = "10",
                                     .range = seconds_range};

// Check reads no connection, so its table has no time limits.
constexpr std::array check_table{
    OptionSpec{.name = "--lines",
               .help = "read one message per line (empty lines are skipped), each judged\nas it arrives; reads "
                       "recordings made by 'tickvane-feed record' too"},
};

// In probe, --seconds has a default, so a probe always has a reading limit. In record and receive
// it has none and is absent unless given.
constexpr std::array probe_table{
    OptionSpec{.name = "--seconds",
               .value = "<N>",
               .help = "how long to read once connected",
               .default_value = "10",
               .range = seconds_range},
    connect_timeout,
    OptionSpec{.name = "--verbose",
               .help = "trace the request and response headers and each\nframe's kind and size as it arrives, on "
                       "standard error",
               .short_name = "-v"},
};

constexpr std::array record_table{
    OptionSpec{.name = "--seconds",
               .value = "<N>",
               .help = "stop after N seconds of recording; without it,\nwhen the connection ends",
               .range = seconds_range},
    connect_timeout,
};

constexpr std::array receive_table{
    OptionSpec{.name = "--apply",
               .help = "decode every message with the client's decoder and apply it\nto the client's state record as "
                       "its feed task does, on the\nclient's runtime, drawing nothing; the count line ends\nwith \" "
                       "rows R\", the rows held at the end"},
    OptionSpec{.name = "--seconds",
               .value = "<N>",
               .help = "stop after N seconds of reading; without it, when the\nconnection ends",
               .range = seconds_range},
    connect_timeout,
};

static_assert(cli::well_formed(check_table) && cli::well_formed(probe_table) && cli::well_formed(record_table) &&
              cli::well_formed(receive_table));

// Precondition: `name` is in the table `args` was read by and has a value, given or defaulted,
// because number_value looks both up without checking. Within seconds_range, at most 86400, the
// value fits the rep.
std::variant<std::chrono::seconds, std::string> seconds_of(const ParsedArgs& args, std::string_view name) {
    auto seconds = number_value(args, name);
    if (auto* error = std::get_if<std::string>(&seconds)) return std::move(*error);
    return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(std::get<std::uint64_t>(seconds)));
}

}  // namespace

std::span<const OptionSpec> check_options_table() { return check_table; }
std::span<const OptionSpec> probe_options_table() { return probe_table; }
std::span<const OptionSpec> record_options_table() { return record_table; }
std::span<const OptionSpec> receive_options_table() { return receive_table; }

// Precondition: `args` was read by a table holding --connect-timeout, which the check table lacks.
// The first unusable value is returned as its message: "--seconds 0" gives "invalid value '0' for
// '--seconds': expected a whole number from 1 to 86400". A missing --seconds leaves reading empty,
// so reading lasts until the connection ends.
std::variant<SessionLimits, std::string> session_limits(const ParsedArgs& args) {
    SessionLimits limits;
    auto connect = seconds_of(args, connect_timeout.name);
    if (auto* error = std::get_if<std::string>(&connect)) return *error;
    limits.connect = std::get<std::chrono::seconds>(connect);
    if (args.has("--seconds")) {
        auto reading = seconds_of(args, "--seconds");
        if (auto* error = std::get_if<std::string>(&reading)) return *error;
        limits.reading = std::get<std::chrono::seconds>(reading);
    }
    return limits;
}

}  // namespace tv::feed_tool
