/*
 * Runs the serve command. It parses the options and prints usage when --help is given. When
 * --replay names a file it runs a replay server, otherwise a server for a freshly built simulated
 * market. Parse errors go through usage_error, a recording that cannot be opened or a server that
 * fails prints "Error:" and returns 1, and a clean end returns 0.
 */
#include "server/serve.hpp"

#include <cstdio>

#include "command_line/command_line.hpp"
#include "market/market.hpp"
#include "server/market_feed.hpp"
#include "server/replay.hpp"
#include "server/serve_options.hpp"
#include "server/ws_server.hpp"

namespace tv::feed_tool {

int run_serve(int argc, char** argv) {
    auto options = parse_serve_options(argc, argv);
    if (!options) return usage_error("serve", options.error().message);
    if (options.value().help) {
        std::fputs(serve_usage().c_str(), stdout);
        return 0;
    }
    const ServeOptions& settings = options.value();
    if (!settings.replay.empty()) {
        auto replay = Replay::open(settings.replay, settings.speed, settings.loop);
        // A failed open is folded into the same Result as a failed serve, so both take the single
        // error path below.
        auto served = replay ? run_replay_server(settings, replay.value()) : base::Result<void>(replay.error());
        if (!served) {
            std::fprintf(stderr, "Error: %s\n", served.error().message.c_str());
            return 1;
        }
        return 0;
    }
    Feed feed =
        make_feed(make_market(settings.seed, settings.symbols), settings.interval_ms, settings.snapshot_every_seconds);
    if (auto served = run_feed_server(settings, feed); !served) {
        std::fprintf(stderr, "Error: %s\n", served.error().message.c_str());
        return 1;
    }
    return 0;
}

}  // namespace tv::feed_tool
