#include "server/serve_options.hpp"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <string_view>

#include "base/feed_defaults.hpp"

namespace tv::feed_tool {

namespace {

const std::string& default_listen() {
    static const std::string text = "127.0.0.1:" + std::to_string(base::feed_port);
    return text;
}

base::Error bad_value(std::string_view option, std::string_view value, std::string_view expected) {
    return base::Error{"invalid value '" + std::string(value) + "' for '" + std::string(option) +
                       "': " + std::string(expected)};
}

template <class Number>
base::Result<Number> parse_number(std::string_view option, std::string_view text, Number low, Number high) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return bad_value(option, text,
                         "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
}

bool is_ip_literal(const std::string& host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// "127.0.0.1:30106", "[::1]:0", or "localhost:8080".
base::Result<void> set_listen(ServeOptions& options, std::string_view text) {
    const std::string expected = "expected ADDR:PORT with an IP address, such as " + default_listen() + " or [::1]:0";
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return bad_value("--listen", text, expected);
    std::string host(text.substr(0, colon));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (host.find(':') == std::string::npos) return bad_value("--listen", text, expected);
    } else if (host.find(':') != std::string::npos) {
        return bad_value("--listen", text, expected);  // IPv6 needs brackets
    }
    if (host == "localhost") host = "127.0.0.1";
    if (!is_ip_literal(host)) return bad_value("--listen", text, expected);
    auto port = parse_number<std::uint16_t>("--listen", text.substr(colon + 1), 0, 65535);
    if (!port) return bad_value("--listen", text, expected);
    options.host = std::move(host);
    options.port = port.value();
    return {};
}

// A whole number from `low` to `high` into `member`.
template <auto member, auto low, auto high>
base::Result<void> set_number(ServeOptions& options, std::string_view option, std::string_view text) {
    using Number = std::remove_reference_t<decltype(options.*member)>;
    auto value = parse_number<Number>(option, text, low, high);
    if (!value) return value.error();
    options.*member = value.value();
    return {};
}

// A file name into `member`.
template <auto member>
base::Result<void> set_path(ServeOptions& options, std::string_view, std::string_view text) {
    options.*member = text;
    return {};
}

base::Result<void> set_speed(ServeOptions& options, std::string_view, std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !(value >= 0.001 && value <= 1000)) {
        return bad_value("--speed", text, "expected a number from 0.001 to 1000");
    }
    options.speed = value;
    return {};
}

base::Result<void> set_listen_option(ServeOptions& options, std::string_view, std::string_view text) {
    return set_listen(options, text);
}

template <auto member>
base::Result<void> set_flag(ServeOptions& options, std::string_view, std::string_view) {
    options.*member = true;
    return {};
}

struct OptionRule {
    OptionSpec option;       // its name, value, help and default
    std::string_view needs;  // what its value is, for "--seed needs a number"
    bool shapes_market;      // a replay has no simulated market to shape
    base::Result<void> (*set)(ServeOptions&, std::string_view option, std::string_view value);
};

using O = ServeOptions;

// Every option but --help, once, in the order the help lists them.
const std::array<OptionRule, 13>& option_rules() {
    static const std::array<OptionRule, 13> rules = {
        OptionRule{{"--listen", "<ADDR:PORT>", "address to listen on; port 0 picks a free one", default_listen()},
                   "an address and port, ADDR:PORT",
                   false,
                   set_listen_option},
        OptionRule{{"--seed", "<N>", "seed of the simulated market", "1"},
                   "a number",
                   true,
                   set_number<&O::seed, std::uint64_t{0}, UINT64_MAX>},
        // A snapshot of the largest market, at about 220 bytes a row, stays
        // well under the 64 MiB that the client accepts in one message.
        OptionRule{{"--symbols", "<N>", "number of symbols, up to 200000", "500"},
                   "a number of symbols",
                   true,
                   set_number<&O::symbols, 0u, 200'000u>},
        OptionRule{{"--interval", "<MS>", "milliseconds between updates", "250"},
                   "a number of milliseconds",
                   true,
                   set_number<&O::interval_ms, 1u, 3'600'000u>},
        OptionRule{{"--snapshot-every", "<SECONDS>",
                    "seconds between full snapshots; 0 sends one\nonly to each client as it connects", "60"},
                   "a number of seconds",
                   true,
                   set_number<&O::snapshot_every_seconds, 0u, 86'400u>},
        OptionRule{{"--ping-every", "<SECONDS>", "seconds between feed pings", "15"},
                   "a number of seconds",
                   true,
                   set_number<&O::ping_every_seconds, 1u, 86'400u>},
        OptionRule{{"--tls-cert", "<FILE>", "certificate chain (PEM): serve wss", ""},
                   "a certificate file",
                   false,
                   set_path<&O::tls_cert>},
        OptionRule{{"--tls-key", "<FILE>", "private key of the certificate (PEM)", ""},
                   "a key file",
                   false,
                   set_path<&O::tls_key>},
        OptionRule{{"--max-backlog", "<MIB>", "drop a client once this much waits for it", "64"},
                   "a number of MiB",
                   false,
                   set_number<&O::max_backlog_mib, 1u, 65'536u>},
        OptionRule{
            {"--stats", "", "print tick statistics on stderr every 10 seconds", ""}, "", false, set_flag<&O::stats>},
        OptionRule{
            {"--replay", "<FILE>",
             "serve this recording at its recorded pace; a client\nthat joins late first gets the state so far", ""},
            "a recording file",
            false,
            set_path<&O::replay>},
        OptionRule{{"--speed", "<X>", "replay X times as fast (0.5: half as fast)", "1"}, "a number", false, set_speed},
        OptionRule{
            {"--loop", "", "replay the recording again after its end, for ever", ""}, "", false, set_flag<&O::loop>},
    };
    return rules;
}

const OptionRule* find_rule(std::string_view name) {
    for (const OptionRule& rule : option_rules())
        if (rule.option.name == name) return &rule;
    return nullptr;
}

}  // namespace

std::span<const OptionSpec> serve_options_table() {
    static const std::vector<OptionSpec> table = [] {
        std::vector<OptionSpec> specs;
        for (const OptionRule& rule : option_rules()) specs.push_back(rule.option);
        return specs;
    }();
    return table;
}

std::string serve_usage() {
    return "Usage: tickvane-feed serve [OPTIONS]\n"
           "       tickvane-feed serve --replay <FILE> [--speed <X>] [--loop] [OPTIONS]\n"
           "\n"
           "Run a demo scanner server that pushes a simulated market to every client on " +
           std::string(base::feed_path) +
           ",\n"
           "or one that plays back a recording made by 'tickvane-feed record'.\n"
           "The first line on standard output is \"listening on ADDR:PORT\" with the port\n"
           "bound. Ctrl+C (SIGINT) or SIGTERM stops the server with exit status 0, after\n"
           "\"stopped by SIGINT\" (or SIGTERM) on standard output.\n"
           "\n" +
           options_help(serve_options_table()) +
           "\n"
           "Exit status: 0 after a clean stop, 1 when the server cannot start (address\n"
           "in use, unreadable certificate or key, a recording it cannot replay),\n"
           "2 for a command line that cannot be used.\n";
}

std::vector<std::string_view> serve_option_names() {
    std::vector<std::string_view> names;
    for (const OptionRule& rule : option_rules()) names.push_back(rule.option.name);
    return names;
}

base::Result<ServeOptions> parse_serve_options(int argc, char** argv) {
    ServeOptions options;
    for (const OptionRule& rule : option_rules()) {
        if (!rule.option.default_value.empty()) (void)rule.set(options, rule.option.name, rule.option.default_value);
    }
    std::string_view market_option;  // the first one given
    bool speed_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return options;
        }
        std::string_view option = arg;
        std::string_view value;
        bool has_value = false;
        if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            option = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            has_value = true;
        }
        const OptionRule* rule = find_rule(option);
        // A flag takes no value, not even after "=".
        const bool takes_value = rule != nullptr && !rule->option.value.empty();
        if (rule == nullptr || (!takes_value && has_value)) {
            return base::Error{"unexpected argument '" + std::string(arg) + "'"};
        }
        if (takes_value && !has_value) {
            if (i + 1 >= argc) return base::Error{std::string(option) + " needs " + std::string(rule->needs)};
            value = argv[++i];
        }
        if (takes_value && value.empty()) {
            return base::Error{std::string(option) + " needs " + std::string(rule->needs)};
        }
        if (auto set = rule->set(options, option, value); !set) return set.error();
        if (rule->shapes_market && market_option.empty()) market_option = rule->option.name;
        speed_given = speed_given || rule->option.name == "--speed";
    }
    if (options.replay.empty() && (speed_given || options.loop)) {
        return base::Error{std::string("'") + (speed_given ? "--speed" : "--loop") + "' goes with '--replay'"};
    }
    if (!options.replay.empty() && !market_option.empty()) {
        return base::Error{"'" + std::string(market_option) +
                           "' shapes the simulated market, which '--replay' does not use"};
    }
    if (options.tls_cert.empty() != options.tls_key.empty()) {
        return base::Error{"'--tls-cert' and '--tls-key' go together"};
    }
    return options;
}

}  // namespace tv::feed_tool
