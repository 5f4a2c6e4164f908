#include "ws_server.hpp"

#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "outgoing_queue.hpp"
#include "replay.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;

namespace tv::feed_tool {

using tcp = asio::ip::tcp;
using std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Failures arrive as values: a dropped connection is an ordinary end, not an exception.
constexpr auto as_result = asio::as_tuple(asio::use_awaitable);

constexpr auto handshake_time_limit = 20s;
constexpr auto stats_every = 10s;
// Clients send us nothing but control frames.
constexpr std::size_t client_message_max = 64 * 1024;
// Large messages go out in frames of this size, well under what clients accept per frame.
constexpr std::size_t frame_bytes = 1 << 20;

struct TickStats {
    std::uint64_t ticks = 0;
    std::uint64_t late_ticks = 0;  // started more than one interval after their time
    std::uint64_t messages = 0;
    std::uint64_t bytes = 0;
    std::uint64_t dropped_clients = 0;
    double work_ms_total = 0;
    double work_ms_max = 0;
    double lateness_ms_max = 0;
};

// What the broadcaster needs from a connected client, whatever its stream.
class Subscriber {
public:
    virtual ~Subscriber() = default;
    // Queues the message; a client whose backlog overflows is closed instead.
    virtual void send(const FeedMessage& message) = 0;
    virtual bool closed() const = 0;
};

struct Server {
    const ServeOptions& options;
    Feed* feed = nullptr;      // the simulated market, or
    Replay* replay = nullptr;  // a recording played back
    std::optional<ssl::context> tls;
    std::vector<std::shared_ptr<Subscriber>> clients;
    TickStats stats;
    std::optional<base::Error> failure;  // set by a loop that stopped the server
    asio::io_context* io = nullptr;  // made before the server, so it outlives the clients
};

// What a client receives first: the state so far, when there is one.
FeedMessage joining_message(Server& server) {
    return server.feed ? current_snapshot(*server.feed) : server.replay->state.snapshot();
}

void broadcast(Server& server, const FeedMessage& message) {
    for (auto& client : server.clients) {
        client->send(message);
        if (client->closed()) ++server.stats.dropped_clients;
    }
    std::erase_if(server.clients, [](const auto& client) { return client->closed(); });
}

template <class Stream>
class Client : public Subscriber, public std::enable_shared_from_this<Client<Stream>> {
public:
    template <class... Args>
    explicit Client(tcp::socket socket, std::size_t backlog_limit, Args&... args)
        : ws(std::move(socket), args...), wake_(ws.get_executor()) {
        queue_.limit_bytes = backlog_limit;
    }

    void send(const FeedMessage& message) override {
        if (closed_) return;
        if (!enqueue(queue_, message)) return close();
        wake_.cancel();
    }

    bool closed() const override { return closed_; }

    // Drops the connection at once: a client that cannot keep up would not take
    // a closing handshake in time either. Pending reads and writes end with an error.
    void close() {
        if (closed_) return;
        closed_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
        wake_.cancel();
    }

    asio::awaitable<void> write_loop() {
        const auto keep_alive = this->shared_from_this();
        while (!closed_) {
            FeedMessage message = dequeue(queue_);
            if (!message) {
                wake_.expires_at(steady_clock::time_point::max());
                co_await wake_.async_wait(as_result);
                continue;
            }
            auto [ec, written] = co_await ws.async_write(asio::buffer(*message), as_result);
            if (ec) close();
        }
    }

    // Keeps a read pending, which is also what answers pings and close frames.
    asio::awaitable<void> read_loop() {
        beast::flat_buffer buffer;
        while (!closed_) {
            auto [ec, read] = co_await ws.async_read(buffer, as_result);
            if (ec) close();
            buffer.clear();
        }
    }

    websocket::stream<Stream> ws;

private:
    OutgoingQueue queue_;
    asio::steady_timer wake_;
    bool closed_ = false;
};

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

bool is_feed_path(beast::string_view target) {
    return target.substr(0, target.find('?')) == "/ws";
}

template <class Stream>
asio::awaitable<void> refuse(Stream& stream, const http::request<http::string_body>& request,
                             http::status status) {
    http::response<http::string_body> response{status, request.version()};
    response.set(http::field::content_type, "text/plain");
    if (status == http::status::upgrade_required) response.set(http::field::upgrade, "websocket");
    response.body() = std::string(http::obsolete_reason(status)) + "\n";
    response.keep_alive(false);
    response.prepare_payload();
    co_await http::async_write(stream, response, as_result);
    if constexpr (std::is_same_v<Stream, TlsStream>) {
        co_await stream.async_shutdown(as_result);
    } else {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
}

// One connection: TLS if configured, the HTTP upgrade on /ws, then the full
// snapshot and every broadcast from then on.
template <class Stream>
asio::awaitable<void> serve_client(std::shared_ptr<Client<Stream>> client, Server& server) {
    auto& ws = client->ws;
    auto& tcp_layer = beast::get_lowest_layer(ws);
    // Until the upgrade, a silent peer must not hold its socket for ever.
    tcp_layer.expires_after(handshake_time_limit);
    if constexpr (std::is_same_v<Stream, TlsStream>) {
        auto [ec] = co_await ws.next_layer().async_handshake(ssl::stream_base::server, as_result);
        if (ec) co_return;
    }
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    if (auto [ec, read] = co_await http::async_read(ws.next_layer(), buffer, request, as_result); ec) co_return;
    if (!is_feed_path(request.target())) {
        co_await refuse(ws.next_layer(), request, http::status::not_found);
        co_return;
    }
    if (!websocket::is_upgrade(request)) {
        co_await refuse(ws.next_layer(), request, http::status::upgrade_required);
        co_return;
    }

    tcp_layer.expires_never();  // the WebSocket stream keeps its own time limits
    ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws.read_message_max(client_message_max);
    ws.auto_fragment(true);
    ws.write_buffer_bytes(frame_bytes);
    if (auto [ec] = co_await ws.async_accept(request, as_result); ec) co_return;

    // The snapshot is of the state after the latest tick, so the next update
    // follows on from it; both happen without a suspension in between.
    if (FeedMessage first = joining_message(server)) client->send(first);
    server.clients.push_back(client);
    asio::co_spawn(ws.get_executor(), client->write_loop(), asio::detached);
    co_await client->read_loop();
}

asio::awaitable<void> accept_loop(tcp::acceptor& acceptor, Server& server) {
    const std::size_t backlog_limit = std::size_t{server.options.max_backlog_mib} << 20;
    asio::steady_timer pause(acceptor.get_executor());
    for (;;) {
        auto [ec, socket] = co_await acceptor.async_accept(as_result);
        if (ec == asio::error::operation_aborted) co_return;
        if (ec) {
            // Out of descriptors, for instance: let some connections end first.
            pause.expires_after(100ms);
            co_await pause.async_wait(as_result);
            continue;
        }
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        const auto executor = acceptor.get_executor();
        if (server.tls) {
            auto client = std::make_shared<Client<TlsStream>>(std::move(socket), backlog_limit, *server.tls);
            asio::co_spawn(executor, serve_client(std::move(client), server), asio::detached);
        } else {
            auto client = std::make_shared<Client<PlainStream>>(std::move(socket), backlog_limit);
            asio::co_spawn(executor, serve_client(std::move(client), server), asio::detached);
        }
    }
}

double milliseconds(steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Ticks keep to a fixed schedule; a late tick runs at once so the next ones
// catch up, and a server far behind starts the schedule afresh.
asio::awaitable<void> tick_loop(Server& server) {
    const auto interval = std::chrono::milliseconds(server.options.interval_ms);
    asio::steady_timer timer(co_await asio::this_coro::executor);
    auto due = steady_clock::now();
    for (;;) {
        due += interval;
        timer.expires_at(due);
        if (auto [ec] = co_await timer.async_wait(as_result); ec) co_return;
        const auto started = steady_clock::now();
        const FeedMessage message = advance_feed(*server.feed);
        if (message) broadcast(server, message);
        const auto finished = steady_clock::now();

        TickStats& stats = server.stats;
        const double lateness = milliseconds(started - due);
        const double work = milliseconds(finished - started);
        ++stats.ticks;
        if (started - due > interval) ++stats.late_ticks;
        stats.lateness_ms_max = std::max(stats.lateness_ms_max, lateness);
        stats.work_ms_total += work;
        stats.work_ms_max = std::max(stats.work_ms_max, work);
        if (message) {
            ++stats.messages;
            stats.bytes += message->size();
        }
        if (finished - due > 10 * interval) due = finished;
    }
}

// Sends each message of the recording when it is due; a late one goes at once,
// so the ones after it catch up.
asio::awaitable<void> replay_loop(Server& server) {
    Replay& replay = *server.replay;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    const auto start = steady_clock::now();
    std::uint64_t played = 0;
    for (;;) {
        auto step = replay.next();
        if (!step) {
            server.failure = step.error();
            server.io->stop();
            co_return;
        }
        if (!step.value()) {
            std::printf("replay ended after %llu messages; serving the last state\n",
                        static_cast<unsigned long long>(played));
            std::fflush(stdout);
            co_return;
        }
        const auto due = start + std::chrono::duration_cast<steady_clock::duration>(step.value()->due);
        timer.expires_at(due);
        if (auto [ec] = co_await timer.async_wait(as_result); ec) co_return;
        replay.state.apply(step.value()->text);
        const FeedMessage message = std::make_shared<const std::string>(std::move(step.value()->text));
        broadcast(server, message);
        ++played;

        TickStats& stats = server.stats;
        ++stats.ticks;
        ++stats.messages;
        stats.bytes += message->size();
        stats.lateness_ms_max = std::max(stats.lateness_ms_max, milliseconds(steady_clock::now() - due));
    }
}

asio::awaitable<void> ping_loop(Server& server) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
        timer.expires_after(std::chrono::seconds(server.options.ping_every_seconds));
        if (auto [ec] = co_await timer.async_wait(as_result); ec) co_return;
        broadcast(server, ping_message());
    }
}

asio::awaitable<void> stats_loop(Server& server) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
        timer.expires_after(stats_every);
        if (auto [ec] = co_await timer.async_wait(as_result); ec) co_return;
        const TickStats& s = server.stats;
        const double ticks = static_cast<double>(std::max<std::uint64_t>(s.ticks, 1));
        std::fprintf(stderr,
                     "ticks %llu, late %llu, max lateness %.1f ms, work %.2f ms avg %.2f ms max, "
                     "%.0f KiB per message, %zu clients, %llu dropped\n",
                     static_cast<unsigned long long>(s.ticks), static_cast<unsigned long long>(s.late_ticks),
                     s.lateness_ms_max, s.work_ms_total / ticks, s.work_ms_max,
                     static_cast<double>(s.bytes) / 1024.0 / static_cast<double>(std::max<std::uint64_t>(s.messages, 1)),
                     server.clients.size(), static_cast<unsigned long long>(s.dropped_clients));
        server.stats = TickStats{.dropped_clients = s.dropped_clients};
    }
}

base::Result<ssl::context> make_tls_context(const ServeOptions& options) {
    ssl::context context(ssl::context::tls_server);
    context.set_options(ssl::context::default_workarounds | ssl::context::no_compression);
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    beast::error_code ec;
    context.use_certificate_chain_file(options.tls_cert, ec);
    if (ec) return base::Error{"cannot load the certificate '" + options.tls_cert + "': " + ec.message()};
    context.use_private_key_file(options.tls_key, ssl::context::pem, ec);
    if (ec) return base::Error{"cannot load the private key '" + options.tls_key + "': " + ec.message()};
    return context;
}

std::string endpoint_text(const tcp::endpoint& endpoint) {
    const auto address = endpoint.address();
    const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return host + ":" + std::to_string(endpoint.port());
}

base::Result<void> open_acceptor(tcp::acceptor& acceptor, const ServeOptions& options) {
    const tcp::endpoint endpoint(asio::ip::make_address(options.host), options.port);
    beast::error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return base::Error{"cannot listen on " + endpoint_text(endpoint) + ": " + ec.message()};
    return {};
}

// Listens, then runs the source's loops and every client until SIGINT or
// SIGTERM, or until a loop fails.
base::Result<void> run_server(Server& server) {
    const ServeOptions& options = server.options;
    // A peer that vanishes mid-write must be an error code, not a signal.
    std::signal(SIGPIPE, SIG_IGN);

    asio::io_context& io = *server.io;
    if (!options.tls_cert.empty()) {
        auto context = make_tls_context(options);
        if (!context) return context.error();
        server.tls.emplace(std::move(context.value()));
    }

    tcp::acceptor acceptor(io);
    if (auto opened = open_acceptor(acceptor, options); !opened) return opened.error();
    // Caught from before the line that tells a script it may connect, or stop us.
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&io](const beast::error_code&, int) { io.stop(); });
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
