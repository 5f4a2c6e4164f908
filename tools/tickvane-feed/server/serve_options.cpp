#include "server/serve_options.hpp"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <string_view>

namespace tv::feed_tool {

const char* const serve_usage =
    "Usage: tickvane-feed serve [OPTIONS]\n"
    "\n"
    "       tickvane-feed serve --replay <FILE> [--speed <X>] [--loop] [OPTIONS]\n"
    "\n"
    "Run a demo scanner server that pushes a simulated market to every client on /ws,\n"
    "or one that plays back a recording made by 'tickvane-feed record'.\n"
    "The first line on standard output is \"listening on ADDR:PORT\" with the port\n"
    "bound; Ctrl+C or SIGTERM stops the server with exit status 0.\n"
    "\n"
    "Options:\n"
    "      --listen <ADDR:PORT>       address to listen on; port 0 picks a free one\n"
    "                                 [default: 127.0.0.1:30106]\n"
    "      --seed <N>                 seed of the simulated market [default: 1]\n"
    "      --symbols <N>              number of symbols, up to 200000 [default: 500]\n"
    "      --interval <MS>            milliseconds between updates [default: 250]\n"
    "      --snapshot-every <SECONDS> seconds between full snapshots, 0 for none\n"
    "                                 [default: 60]\n"
    "      --ping-every <SECONDS>     seconds between feed pings [default: 15]\n"
    "      --tls-cert <FILE>          certificate chain (PEM): serve wss\n"
    "      --tls-key <FILE>           private key of the certificate (PEM)\n"
    "      --max-backlog <MIB>        drop a client once this much waits for it\n"
    "                                 [default: 64]\n"
    "      --stats                    print tick statistics on stderr every 10 seconds\n"
    "      --replay <FILE>            serve this recording at its recorded pace; a client\n"
    "                                 that joins late first gets the state so far\n"
    "      --speed <X>                replay X times as fast (0.5: half as fast) [default: 1]\n"
    "      --loop                     replay the recording again after its end, for ever\n"
    "  -h, --help                     print help\n"
    "\n"
    "Exit status: 0 after a clean stop, 1 when the server cannot start (address\n"
    "in use, unreadable certificate or key), 2 for unusable arguments.\n";

namespace {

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
    const auto expected = "expected ADDR:PORT with an IP address, such as 127.0.0.1:30106 or [::1]:0";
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
    std::string_view name;
    bool takes_value;
    std::string_view needs;  // what its value is, for "--seed needs a number"
    bool shapes_market;      // a replay has no simulated market to shape
    base::Result<void> (*set)(ServeOptions&, std::string_view option, std::string_view value);
};

using O = ServeOptions;

// Every option but --help, once.
constexpr std::array option_rules = {
    OptionRule{"--listen", true, "an address and port such as 127.0.0.1:30106", false, set_listen_option},
    OptionRule{"--seed", true, "a number", true, set_number<&O::seed, std::uint64_t{0}, UINT64_MAX>},
    // A snapshot of the largest market, at about 220 bytes a row, stays well
    // under the 64 MiB that the client accepts in one message.
    OptionRule{"--symbols", true, "a number of symbols", true, set_number<&O::symbols, 0u, 200'000u>},
    OptionRule{"--interval", true, "a number of milliseconds", true, set_number<&O::interval_ms, 1u, 3'600'000u>},
    OptionRule{"--snapshot-every", true, "a number of seconds", true,
               set_number<&O::snapshot_every_seconds, 0u, 86'400u>},
    OptionRule{"--ping-every", true, "a number of seconds", true, set_number<&O::ping_every_seconds, 1u, 86'400u>},
    OptionRule{"--tls-cert", true, "a certificate file", false, set_path<&O::tls_cert>},
    OptionRule{"--tls-key", true, "a key file", false, set_path<&O::tls_key>},
    OptionRule{"--max-backlog", true, "a number of MiB", false, set_number<&O::max_backlog_mib, 1u, 65'536u>},
    OptionRule{"--stats", false, "", false, set_flag<&O::stats>},
    OptionRule{"--replay", true, "a recording file", false, set_path<&O::replay>},
    OptionRule{"--speed", true, "a number", false, set_speed},
    OptionRule{"--loop", false, "", false, set_flag<&O::loop>},
};

const OptionRule* find_rule(std::string_view name) {
    for (const OptionRule& rule : option_rules)
        if (rule.name == name) return &rule;
    return nullptr;
}

}  // namespace

std::vector<std::string_view> serve_option_names() {
    std::vector<std::string_view> names;
    names.reserve(std::size(option_rules));
    for (const OptionRule& rule : option_rules) names.push_back(rule.name);
    return names;
}

base::Result<ServeOptions> parse_serve_options(int argc, char** argv) {
    ServeOptions options;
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
        if (rule == nullptr || (!rule->takes_value && has_value)) {
            return base::Error{"unexpected argument '" + std::string(arg) + "'"};
        }
        if (rule->takes_value && !has_value) {
            if (i + 1 >= argc) return base::Error{std::string(option) + " needs " + std::string(rule->needs)};
            value = argv[++i];
        }
        if (rule->takes_value && value.empty()) {
            return base::Error{std::string(option) + " needs " + std::string(rule->needs)};
        }
        if (auto set = rule->set(options, option, value); !set) return set.error();
        if (rule->shapes_market && market_option.empty()) market_option = rule->name;
        speed_given = speed_given || rule->name == "--speed";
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
