#include "server/ws_server.hpp"

#include <csignal>
#include <cstdio>
#include <optional>

#include <boost/asio.hpp>
#include <boost/asio/ssl/context.hpp>

#include "server/listener.hpp"
#include "server/server_state.hpp"
#include "server/ticks.hpp"

namespace tv::feed_tool {

namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// Listens, then runs the source's loops and every client until SIGINT or
// SIGTERM, or until a loop fails.
base::Result<void> run_server(Server& server) {
    const ServeOptions& options = server.options;
    // A peer that vanishes mid-write must be an error code, not a signal.
    std::signal(SIGPIPE, SIG_IGN);

    asio::io_context& io = *server.io;
    std::optional<ssl::context> tls;
    if (!options.tls_cert.empty()) {
        auto context = make_server_tls_context(options);
        if (!context) return context.error();
        server.tls = &tls.emplace(std::move(context.value()));
    }

    tcp::acceptor acceptor(io);
    if (auto opened = open_acceptor(acceptor, options); !opened) return opened.error();
    // Caught from before the line that tells a script it may connect, or stop us.
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
    std::printf("listening on %s\n", endpoint_text(acceptor.local_endpoint()).c_str());
    std::fflush(stdout);

    asio::co_spawn(io, accept_loop(acceptor, server), asio::detached);
    if (server.feed) {
        asio::co_spawn(io, tick_loop(server), asio::detached);
        asio::co_spawn(io, ping_loop(server), asio::detached);
    } else {
        const RecordingSummary& summary = server.replay->summary();
        std::printf("replaying %llu messages over %.3f s at speed %g%s\n",
                    static_cast<unsigned long long>(summary.messages),
                    static_cast<double>(summary.last_at_us - summary.first_at_us) / 1e6, options.speed,
                    options.loop ? ", looping" : "");
        std::fflush(stdout);
        asio::co_spawn(io, replay_loop(server), asio::detached);
    }
    if (options.stats) asio::co_spawn(io, stats_loop(server), asio::detached);
    io.run();
    if (server.failure) return *server.failure;
    return {};
}

}  // namespace

// First in, last out: the clients' sockets and timers must go before their io_context.

base::Result<void> run_feed_server(const ServeOptions& options, Feed& feed) {
    asio::io_context io(1);
    Server server{.options = options, .feed = &feed, .io = &io};
    return run_server(server);
}

base::Result<void> run_replay_server(const ServeOptions& options, Replay& replay) {
    asio::io_context io(1);
    Server server{.options = options, .replay = &replay, .io = &io};
    return run_server(server);
}

}  // namespace tv::feed_tool
