/*
 * Describes the serve command's options as a constexpr table, checks each value as the shared
 * parser reads it, and converts the parsed arguments into ServeOptions. Number options are
 * range-checked by the parser through their NumberRange, and complaint_about checks the listen
 * address and the speed, so settings_of can convert without checking again. After conversion,
 * parse_serve_options applies the rules that span several options: --speed and --loop need
 * --replay, options that shape the market conflict with --replay, and the TLS certificate and key
 * come as a pair. --help skips those rules.
 */
#include "server/serve_options.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include "base/feed_defaults.hpp"
#include "base/fixed_text.hpp"

namespace tv::feed_tool {

namespace {

constexpr auto default_listen = base::FixedText<32>{}.append("127.0.0.1:").append_decimal(base::feed_port);

constexpr OptionSpec listen_option{.name = "--listen",
                                   .value = "<ADDR:PORT>",
                                   .help = "address to listen on; port 0 picks a free one",
                                   .default_value = default_listen.view(),
                                   .needs = "an address and port, ADDR:PORT"};
// Any 64-bit value is accepted as a seed.
constexpr OptionSpec seed_option{.name = "--seed",
                                 .value = "<N>",
                                 .help = "seed of the simulated market",
                                 .default_value = "1",
                                 .needs = "a number",
                                 .range = NumberRange{0, UINT64_MAX}};
// A snapshot of the largest market, at about 220 bytes a row, stays well
// under the 64 MiB that the client accepts in one message.
constexpr OptionSpec symbols_option{.name = "--symbols",
                                    .value = "<N>",
                                    .help = "number of symbols, up to 200000",
                                    .default_value = "500",
                                    .needs = "a number of symbols",
                                    .range = NumberRange{0, 200'000}};
// The lower bound of 1 keeps interval_ms non-zero, which make_feed divides by. The upper bound is
// one hour.
constexpr OptionSpec interval_option{.name = "--interval",
                                     .value = "<MS>",
                                     .help = "milliseconds between updates",
                                     .default_value = "250",
                                     .needs = "a number of milliseconds",
                                     .range = NumberRange{1, 3'600'000}};
// 0 is allowed, and make_feed then leaves snapshot_every_ticks at 0, so snapshots go only to
// joining clients.
constexpr OptionSpec snapshot_every_option{
    .name = "--snapshot-every",
    .value = "<SECONDS>",
    .help = "seconds between full snapshots; 0 sends one\nonly to each client as it connects",
    .default_value = "60",
    .needs = "a number of seconds",
    .range = NumberRange{0, 86'400}};
// At least one second, so pings can never be requested back to back.
constexpr OptionSpec ping_every_option{.name = "--ping-every",
                                       .value = "<SECONDS>",
                                       .help = "seconds between feed pings",
                                       .default_value = "15",
                                       .needs = "a number of seconds",
                                       .range = NumberRange{1, 86'400}};
// No default: text_of gives an empty string when the option is absent, and an empty certificate
// means plain ws.
constexpr OptionSpec tls_cert_option{.name = "--tls-cert",
                                     .value = "<FILE>",
                                     .help = "certificate chain (PEM): serve wss",
                                     .needs = "a certificate file"};
constexpr OptionSpec tls_key_option{
    .name = "--tls-key", .value = "<FILE>", .help = "private key of the certificate (PEM)", .needs = "a key file"};
// start_client_session shifts this value left by 20 to get bytes. The top value of 65536 MiB is 64
// GiB, which needs a 64-bit size_t.
constexpr OptionSpec max_backlog_option{.name = "--max-backlog",
                                        .value = "<MIB>",
                                        .help = "drop a client once this much waits for it",
                                        .default_value = "64",
                                        .needs = "a number of MiB",
                                        .range = NumberRange{1, 65'536}};
constexpr OptionSpec stats_option{.name = "--stats", .help = "print tick statistics on stderr every 10 seconds"};
constexpr OptionSpec replay_option{
    .name = "--replay",
    .value = "<FILE>",
    .help = "serve this recording at its recorded pace; a client\nthat joins late first gets the state so far",
    .needs = "a recording file"};
// No NumberRange because the speed is fractional. replay_speed checks it instead, and the default
// lets settings_of always read a value.
constexpr OptionSpec speed_option{.name = "--speed",
                                  .value = "<X>",
                                  .help = "replay X times as fast (0.5: half as fast)",
                                  .default_value = "1",
                                  .needs = "a number"};
constexpr OptionSpec loop_option{.name = "--loop", .help = "replay the recording again after its end, for ever"};

// Every option but --help, once, in the order the help lists them.
constexpr std::array serve_table{
    listen_option,     seed_option,     symbols_option, interval_option,    snapshot_every_option,
    ping_every_option, tls_cert_option, tls_key_option, max_backlog_option, stats_option,
    replay_option,     speed_option,    loop_option};
// A malformed table fails the build rather than a run.
static_assert(cli::well_formed(serve_table));

// The options that shape the simulated market, which a replay does not have.
constexpr std::array market_options{seed_option, symbols_option, interval_option, snapshot_every_option,
                                    ping_every_option};
// Each market option must appear exactly once by name in serve_table, so dropping or renaming one
// there fails the build instead of quietly escaping the --replay conflict check.
static_assert(std::ranges::all_of(market_options, [](const OptionSpec& option) {
    return std::ranges::count(serve_table, option.name, &OptionSpec::name) == 1;
}));

struct ListenAddress {
    std::string host;  // an IP address literal
    std::uint16_t port = 0;
};

// inet_pton returns 1 only for a valid literal of the given family. The 16-byte buffer is large
// enough for an IPv6 address and so also for IPv4.
bool is_ip_literal(const std::string& host) {
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// "127.0.0.1:30106", "[::1]:0", or "localhost:8080".
std::optional<ListenAddress> listen_address(std::string_view text) {
    // Splitting at the last colon keeps a bracketed IPv6 host's own colons: "[::1]:0" gives host
    // "[::1]" and port "0".
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string host(text.substr(0, colon));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (host.find(':') == std::string::npos) return std::nullopt;
    } else if (host.find(':') != std::string::npos) {
        return std::nullopt;  // IPv6 needs brackets
    }
    // localhost is the only name accepted, and it becomes the IPv4 loopback address. Every other
    // name fails the literal check.
    if (host == "localhost") host = "127.0.0.1";
    if (!is_ip_literal(host)) return std::nullopt;
    // Port 0 passes the range and is handed to bind unchanged.
    const auto port = cli::whole_number(text.substr(colon + 1), NumberRange{0, 65535});
    if (!port) return std::nullopt;
    return ListenAddress{std::move(host), static_cast<std::uint16_t>(*port)};
}

std::optional<double> replay_speed(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse and fall within 0.001 to 1000. The negated comparison also rejects
    // NaN, which fails both bounds.
    if (ec != std::errc{} || end != text.data() + text.size() || !(value >= 0.001 && value <= 1000)) {
        return std::nullopt;
    }
    return value;
}

// Each value is checked as it is read, so that its complaint comes first.
std::optional<std::string> complaint_about(const OptionSpec& option, std::string_view value) {
    // A number option is judged by its range alone. --listen and --speed get their own checks, and
    // every other option passes.
    if (option.range) return number_complaint(option, value);
    if (option.name == listen_option.name && !listen_address(value)) {
        return invalid_value(
            listen_option.name, value,
            "expected ADDR:PORT with an IP address, such as " + std::string(default_listen.view()) + " or [::1]:0");
    }
    if (option.name == speed_option.name && !replay_speed(value)) {
        return invalid_value(speed_option.name, value, "expected a number from 0.001 to 1000");
    }
    return std::nullopt;
}

// The value of a number option the parser has checked already.
template <class Number>
Number number(const ParsedArgs& args, const OptionSpec& option) {
    // Dereferences the conversion and the range without checking. This relies on the option having
    // a range and on its value having already passed the parser's check.
    return static_cast<Number>(*cli::whole_number(args.value(option.name), *option.range));
}

std::string text_of(const ParsedArgs& args, const OptionSpec& option) {
    // An absent option gives an empty string, and the rest of the code reads empty as not given.
    return args.has(option.name) ? args.value(option.name) : std::string();
}

ServeOptions settings_of(const ParsedArgs& args) {
    ServeOptions options;
    // Dereferenced without a check. This relies on complaint_about having accepted the value the
    // parser holds for --listen.
    ListenAddress address = *listen_address(args.value(listen_option.name));
    options.host = std::move(address.host);
    options.port = address.port;
    options.seed = number<std::uint64_t>(args, seed_option);
    options.symbols = number<std::uint32_t>(args, symbols_option);
    options.interval_ms = number<std::uint32_t>(args, interval_option);
    options.snapshot_every_seconds = number<std::uint32_t>(args, snapshot_every_option);
    options.ping_every_seconds = number<std::uint32_t>(args, ping_every_option);
    options.max_backlog_mib = number<std::uint32_t>(args, max_backlog_option);
    options.tls_cert = text_of(args, tls_cert_option);
    options.tls_key = text_of(args, tls_key_option);
    options.stats = args.has(stats_option.name);
    options.replay = text_of(args, replay_option);
    // Likewise relies on complaint_about or the default of "1" having supplied a valid speed.
    options.speed = *replay_speed(args.value(speed_option.name));
    options.loop = args.has(loop_option.name);
    options.help = args.help;
    return options;
}

}  // namespace

// A span over the namespace-scope array, valid for the whole run.
std::span<const OptionSpec> serve_options_table() { return serve_table; }

// Assembled at run time because it takes in feed_path and the help text generated from the table.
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

// Names in table order, without --help.
std::vector<std::string_view> serve_option_names() {
    std::vector<std::string_view> names;
    for (const OptionSpec& option : serve_table) names.push_back(option.name);
    return names;
}

base::Result<ServeOptions> parse_serve_options(int argc, char** argv) {
    // complaint_about is passed as the per-value check, so a bad value is reported as the parser
    // reaches it, before the cross-option rules below.
    auto parsed = parse_args(serve_table, argc, argv, ArgsShape{.operands = false, .check = complaint_about});
    if (auto* error = std::get_if<std::string>(&parsed)) return base::Error{std::move(*error)};
    const ParsedArgs& args = std::get<ParsedArgs>(parsed);
    ServeOptions options = settings_of(args);
    // With --help, the cross-option rules are skipped, so help is printed even beside options that
    // conflict.
    if (options.help) return options;

    const auto given = [&](const OptionSpec& option) { return std::ranges::count(args.given, option.name) > 0; };
    // --speed always has its default value, so args.given shows whether it was actually typed.
    // --loop is a flag, so has() is enough. When both appear alone, the error names --speed.
    if (options.replay.empty() && (given(speed_option) || options.loop)) {
        const std::string_view alone = given(speed_option) ? speed_option.name : loop_option.name;
        return base::Error{"'" + std::string(alone) + "' goes with '--replay'"};
    }
    // Only options actually given are searched, so the defaults of the market options never
    // trigger this. The first one found is named in the error.
    const auto market_option = std::ranges::find_if(args.given, [](std::string_view name) {
        return std::ranges::count(market_options, name, &OptionSpec::name) > 0;
    });
    if (!options.replay.empty() && market_option != args.given.end()) {
        return base::Error{"'" + std::string(*market_option) +
                           "' shapes the simulated market, which '--replay' does not use"};
    }
    // Both set turns on TLS, and neither set serves plain ws. Only one of the two is an error.
    if (options.tls_cert.empty() != options.tls_key.empty()) {
        return base::Error{"'--tls-cert' and '--tls-key' go together"};
    }
    return options;
}

}  // namespace tv::feed_tool
