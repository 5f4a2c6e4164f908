#include "server/ws_server.hpp"

#include <algorithm>
#include <chrono>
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

// Tells every client that the server goes away, and gives them a moment to
// answer the close frame.
asio::awaitable<void> say_goodbye(Server& server) {
    using namespace std::chrono_literals;
    for (const auto& client : server.clients) client->go_away();
    asio::steady_timer pause(co_await asio::this_coro::executor);
    const auto until = std::chrono::steady_clock::now() + 1s;
    while (std::chrono::steady_clock::now() < until &&
           std::any_of(server.clients.begin(), server.clients.end(), [](const auto& c) { return !c->closed(); })) {
        pause.expires_after(10ms);
        co_await pause.async_wait(asio::use_awaitable);
    }
}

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
    signals.async_wait([&](const boost::system::error_code& error, int signal) {
        if (error) return;
        std::printf("stopped by %s\n", signal == SIGTERM ? "SIGTERM" : "SIGINT");
        std::fflush(stdout);
        boost::system::error_code ignored;
        acceptor.close(ignored);
        asio::co_spawn(io, say_goodbye(server), [&io](std::exception_ptr) { io.stop(); });
    });
    std::printf("listening on %s\n", endpoint_text(acceptor.local_endpoint()).c_str());
    std::fflush(stdout);

    asio::co_spawn(io, accept_loop(acceptor, server), asio::detached);
    if (server.feed) {
        asio::co_spawn(io, tick_loop(server), asio::detached);
        asio::co_spawn(io, ping_loop(server), asio::detached);
    } else {
        const RecordingSummary& summary = server.replay->summary();
        if (!summary.cut_line.empty()) {
            std::fprintf(stderr, "warning: %s; the recording is played up to the line before\n",
                         summary.cut_line.c_str());
        }
        std::printf("replaying %llu messages over %.3f s at speed %g%s, from the first client's connection\n",
                    static_cast<unsigned long long>(summary.messages),
                    static_cast<double>(summary.last_at_us - summary.first_at_us) / 1e6 / options.speed, options.speed,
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
