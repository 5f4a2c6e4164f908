/*
 * Parses the serve command's arguments into ServeOptions one at a time, then checks combinations
 * that no single option can judge. An option with a value takes it as --opt=value or as the next
 * argument; set_option dispatches on the name and validates numbers through parse_number, the
 * address through parse_listen and the speed through set_speed. Errors come back as base::Error
 * messages naming the option and its value, and help returns the options at once.
 */
#include "serve_options.hpp"

#include <arpa/inet.h>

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
    return base::Error{"invalid value '" + std::string(value) + "' for '" + std::string(option) + "': " +
                 std::string(expected)};
}

template <class Number>
base::Result<Number> parse_number(std::string_view option, std::string_view text, Number low, Number high) {
    Number value{};
    // from_chars takes no leading space or plus sign, and for unsigned types "-1" fails rather
    // than wrapping; end must reach the text's end, so "12x" fails.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return bad_value(option, text,
                         "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
}

bool is_ip_literal(const std::string& host) {
    // 16 bytes holds an IPv6 address, the larger of the two families.
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// "127.0.0.1:30106", "[::1]:0", or "localhost:8080".
base::Result<void> parse_listen(std::string_view text, ServeOptions& options) {
    const auto expected = "expected ADDR:PORT with an IP address, such as 127.0.0.1:30106 or [::1]:0";
    // The last colon splits off the port, so IPv6 colons stay in the host: "[::1]:0" gives host
    // "::1" and port 0.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return bad_value("--listen", text, expected);
    std::string host(text.substr(0, colon));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (host.find(':') == std::string::npos) return bad_value("--listen", text, expected);
    } else if (host.find(':') != std::string::npos) {
        return bad_value("--listen", text, expected);  // IPv6 needs brackets
    }
    // localhost is the only name accepted, mapped to the IPv4 loopback before the literal check.
    if (host == "localhost") host = "127.0.0.1";
    if (!is_ip_literal(host)) return bad_value("--listen", text, expected);
    auto port = parse_number<std::uint16_t>("--listen", text.substr(colon + 1), 0, 65535);
    if (!port) return bad_value("--listen", text, expected);
    // options changes only once host and port are both valid.
    options.host = std::move(host);
    options.port = port.value();
    return {};
}

template <class Number>
base::Result<void> set_number(Number& member, std::string_view option, std::string_view text, Number low, Number high) {
    auto value = parse_number<Number>(option, text, low, high);
    if (!value) return value.error();
    member = value.value();
    return {};
}

base::Result<void> set_speed(ServeOptions& options, std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The negated range test also refuses NaN, for which both comparisons are false; infinity
    // fails the upper bound.
    if (ec != std::errc{} || end != text.data() + text.size() || !(value >= 0.001 && value <= 1000)) {
        return bad_value("--speed", text, "expected a number from 0.001 to 1000");
    }
    options.speed = value;
    return {};
}

// The options that shape the simulated market, which a replay does not have.
bool is_market_option(std::string_view option) {
    return option == "--seed" || option == "--symbols" || option == "--interval" || option == "--snapshot-every" ||
           option == "--ping-every";
}

base::Result<void> set_option(ServeOptions& options, std::string_view option, std::string_view value) {
    if (option == "--listen") return parse_listen(value, options);
    if (option == "--seed") {
        // The full 64-bit range is allowed, so every whole number is a valid seed.
        return set_number<std::uint64_t>(options.seed, option, value, 0, UINT64_MAX);
    }
    // A snapshot of the largest market, at about 220 bytes a row, stays well
    // under the 64 MiB that the client accepts in one message.
    if (option == "--symbols") return set_number<std::uint32_t>(options.symbols, option, value, 0, 200'000);
    // From 1 ms to one hour.
    if (option == "--interval") return set_number<std::uint32_t>(options.interval_ms, option, value, 1, 3'600'000);
    // Zero is allowed here, meaning no snapshots as the usage text says, while --ping-every below
    // starts at 1.
    if (option == "--snapshot-every") {
        return set_number<std::uint32_t>(options.snapshot_every_seconds, option, value, 0, 86'400);
    }
    if (option == "--ping-every") {
        return set_number<std::uint32_t>(options.ping_every_seconds, option, value, 1, 86'400);
    }
    // From 1 MiB up to 65,536 MiB, which is 64 GiB.
    if (option == "--max-backlog") return set_number<std::uint32_t>(options.max_backlog_mib, option, value, 1, 65'536);
    if (option == "--speed") return set_speed(options, value);
    // Numeric options have returned above, where an empty value fails as an invalid number; this
    // check covers --replay, --tls-cert and --tls-key.
    if (value.empty()) return base::Error{"a value is required for '" + std::string(option) + "'"};
    if (option == "--replay") {
        options.replay = value;
        return {};
    }
    if (option == "--tls-cert") {
        options.tls_cert = value;
        return {};
    }
    // Only --tls-key reaches here: parse_serve_options calls this only for options takes_value
    // accepts, and every other one returns above.
    options.tls_key = value;
    return {};
}

bool takes_value(std::string_view option) {
    return option == "--listen" || option == "--seed" || option == "--symbols" || option == "--interval" ||
           option == "--snapshot-every" || option == "--ping-every" || option == "--tls-cert" || option == "--tls-key" ||
           option == "--max-backlog" || option == "--replay" || option == "--speed";
}

}  // namespace

base::Result<ServeOptions> parse_serve_options(int argc, char** argv) {
    ServeOptions options;
    std::string market_option;  // the first one given
    bool speed_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Help returns at once, skipping later arguments and the checks after the loop.
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return options;
        }
        if (arg == "--stats") {
            options.stats = true;
            continue;
        }
        if (arg == "--loop") {
            options.loop = true;
            continue;
        }
        std::string_view option = arg;
        std::string_view value;
        bool has_value = false;
        // Only arguments starting with "--" split at '=', so "--stats=1" becomes "--stats" with a
        // value and is refused as unexpected, and "--listen=" gives an empty value.
        if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            option = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            has_value = true;
        }
        if (!takes_value(option)) return base::Error{"unexpected argument '" + std::string(arg) + "'"};
        if (!has_value) {
            if (i + 1 >= argc) return base::Error{"a value is required for '" + std::string(option) + "'"};
            // The next argument is taken whatever it looks like, so "--replay --loop" replays a
            // file named "--loop".
            value = argv[++i];
        }
        // A repeated option overwrites the earlier value.
        if (auto set = set_option(options, option, value); !set) return set.error();
        // Only the first market option is kept, to be named in the error below.
        if (is_market_option(option) && market_option.empty()) market_option = option;
        // Tracked as a flag, so the check below depends on whether --speed appeared, not on its
        // value.
        speed_given = speed_given || option == "--speed";
    }
    // These checks run after the loop, so option order does not matter; when both --speed and
    // --loop come without --replay, --speed is named.
    if (options.replay.empty() && (speed_given || options.loop)) {
        return base::Error{std::string("'") + (speed_given ? "--speed" : "--loop") + "' goes with '--replay'"};
    }
    if (!options.replay.empty() && !market_option.empty()) {
        return base::Error{"'" + market_option + "' shapes the simulated market, which '--replay' does not use"};
    }
    // A certificate and a key must be given together, or neither.
    if (options.tls_cert.empty() != options.tls_key.empty()) {
        return base::Error{"'--tls-cert' and '--tls-key' go together"};
    }
    return options;
}

}  // namespace tv::feed_tool
