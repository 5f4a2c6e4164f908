// serve's option parser on its own: what each option sets, the forms a value
// may take, and that the help names every option. The refusals are in
// serve_test.cpp, through the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/serve_options.hpp"

namespace tv::feed_tool {

namespace {

// Puts "serve" first, in the slot where the program name would be, so the argument list looks the
// way main would receive it.
base::Result<ServeOptions> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "serve");
    std::vector<char*> argv;
    // The pointers point into `args`, a by-value parameter that is not resized after this loop, so
    // they stay valid for the whole parse.
    for (std::string& arg : args) argv.push_back(arg.data());
    return parse_serve_options(static_cast<int>(argv.size()), argv.data());
}

// On a refusal this records a failure that does not stop the test, with the parser's message, and
// returns default options, so the rest of the test still runs and reports.
ServeOptions parsed(const std::vector<std::string>& args) {
    auto options = parse(args);
    if (!options) {
        ADD_FAILURE() << options.error().message;
        return {};
    }
    return options.value();
}

TEST(ServeOptions, EachOptionSetsItsSettingInEitherForm) {
    const ServeOptions defaults = parsed({});
    EXPECT_EQ(defaults.host, "127.0.0.1");
    EXPECT_EQ(defaults.port, 30106);
    EXPECT_EQ(defaults.symbols, 500u);

    // Values at their limits, such as the largest 64-bit seed and 200000 symbols, mixing the
    // `--opt=value` and `--opt value` forms.
    const ServeOptions market =
        parsed({"--listen=[::1]:0", "--seed", "18446744073709551615", "--symbols=200000", "--interval", "1",
                "--snapshot-every", "0", "--ping-every=86400", "--max-backlog", "65536", "--stats"});
    EXPECT_EQ(market.host, "::1");
    EXPECT_EQ(market.port, 0);
    EXPECT_EQ(market.seed, UINT64_MAX);
    EXPECT_EQ(market.symbols, 200000u);
    EXPECT_EQ(market.interval_ms, 1u);
    EXPECT_EQ(market.snapshot_every_seconds, 0u);
    EXPECT_EQ(market.ping_every_seconds, 86400u);
    EXPECT_EQ(market.max_backlog_mib, 65536u);
    EXPECT_TRUE(market.stats);

    const ServeOptions replay = parsed({"--replay", "r.jsonl", "--speed=0.5", "--loop", "--listen", "localhost:8080",
                                        "--tls-cert", "c.pem", "--tls-key=k.pem"});
    EXPECT_EQ(replay.replay, "r.jsonl");
    EXPECT_EQ(replay.speed, 0.5);
    EXPECT_TRUE(replay.loop);
    EXPECT_EQ(replay.host, "127.0.0.1");
    EXPECT_EQ(replay.port, 8080);
    EXPECT_EQ(replay.tls_cert, "c.pem");
    EXPECT_EQ(replay.tls_key, "k.pem");

    // The bad `--symbols` value comes after `--help`, yet the parse succeeds.
    EXPECT_TRUE(parsed({"--help", "--symbols", "many"}).help) << "help stops reading";
}

TEST(ServeOptions, FlagsTakeNoValueAndTheHelpNamesEveryOption) {
    // A flag written with "=value" is refused whole, as an unknown argument.
    for (const char* flag : {"--stats=1", "--loop=yes"}) {
        auto options = parse({flag});
        ASSERT_FALSE(options) << flag;
        EXPECT_EQ(options.error().message, "unexpected argument '" + std::string(flag) + "'");
    }
    const std::string usage = serve_usage();
    for (std::string_view name : serve_option_names())
        EXPECT_NE(usage.find("  " + std::string(name) + " "), std::string::npos) << name;
}

}  // namespace

}  // namespace tv::feed_tool
