#include "client/verb_options.hpp"

#include <array>

namespace tv::feed_tool {

namespace {

constexpr OptionSpec connect_timeout{"--connect-timeout", "<N>",
                                     "seconds for resolving, connecting, TLS and\nthe handshake together", "10"};

constexpr std::array check_table{
    OptionSpec{"--lines", "",
               "read one message per line (empty lines are skipped), each judged\nas it arrives; reads recordings made "
               "by 'tickvane-feed record' too",
               ""},
};

constexpr std::array probe_table{
    OptionSpec{"--seconds", "<N>", "how long to read once connected", "10"},
    connect_timeout,
    OptionSpec{
        "--verbose", "",
        "trace the request and response headers and each\nframe's kind and size as it arrives, on standard error", "",
        "-v"},
};

constexpr std::array record_table{
    OptionSpec{"--seconds", "<N>", "stop after N seconds of recording; without it,\nwhen the connection ends", ""},
    connect_timeout,
};

constexpr std::array receive_table{
    OptionSpec{"--apply", "",
               "decode every message with the client's decoder and apply it\nto the client's state record as its feed "
               "task does, on the\nclient's runtime, drawing nothing; the count line ends\nwith \" rows R\", the rows "
               "held at the end",
               ""},
    OptionSpec{"--seconds", "<N>", "stop after N seconds of reading; without it, when the\nconnection ends", ""},
    connect_timeout,
};

std::variant<std::chrono::seconds, std::string> seconds_of(const ParsedArgs& args, std::string_view name, long low) {
    const std::string& text = args.value(name);
    const auto seconds = whole_seconds(text, low, 86'400);
    if (!seconds) {
        return invalid_value(name, text, "expected a whole number from " + std::to_string(low) + " to 86400");
    }
    return std::chrono::seconds(*seconds);
}

}  // namespace

std::span<const OptionSpec> check_options_table() { return check_table; }
std::span<const OptionSpec> probe_options_table() { return probe_table; }
std::span<const OptionSpec> record_options_table() { return record_table; }
std::span<const OptionSpec> receive_options_table() { return receive_table; }

std::variant<SessionLimits, std::string> session_limits(const ParsedArgs& args) {
    SessionLimits limits;
    auto connect = seconds_of(args, "--connect-timeout", 1);
    if (auto* error = std::get_if<std::string>(&connect)) return *error;
    limits.connect = std::get<std::chrono::seconds>(connect);
    if (args.has("--seconds")) {
        // No reading at all would leave nothing to report.
        auto reading = seconds_of(args, "--seconds", 1);
        if (auto* error = std::get_if<std::string>(&reading)) return *error;
        limits.reading = std::get<std::chrono::seconds>(reading);
    }
    return limits;
}

}  // namespace tv::feed_tool
