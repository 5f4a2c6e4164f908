#include "server/client_session.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "base/feed_defaults.hpp"
#include "net/byte_stream.hpp"
#include "net/web_socket.hpp"
#include "server/outgoing_queue.hpp"

namespace tv::feed_tool {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using std::chrono::steady_clock;
using namespace std::chrono_literals;

// Failures arrive as values: a dropped connection is an ordinary end, not an exception.
constexpr auto as_result = asio::as_tuple(asio::use_awaitable);

constexpr auto handshake_time_limit = 20s;
// Clients send us nothing but control frames.
constexpr std::size_t client_message_max = 64 * 1024;
// Large messages go out in frames of this size, well under what clients accept per frame.
constexpr std::size_t frame_bytes = 1 << 20;

class Client : public Subscriber, public std::enable_shared_from_this<Client> {
public:
    Client(tcp::socket socket, std::size_t backlog_limit, asio::ssl::context* tls)
        : peer_(peer_text(socket)), ws(std::move(socket), tls), wake_(ws.get_executor()) {
        queue_.limit_bytes = backlog_limit;
    }

    void send(const FeedMessage& message) override {
        if (closed_ || going_away_) return;
        if (!enqueue(queue_, message)) {
            std::fprintf(stderr, "dropped client %s: more than %zu MiB would wait for it (--max-backlog)\n",
                         peer_.c_str(), queue_.limit_bytes >> 20);
            return close();
        }
        wake_.cancel();
    }

    bool closed() const override { return closed_; }

    void go_away() override {
        if (closed_) return;
        going_away_ = true;
        wake_.cancel();
    }

    // Drops the connection at once: a client that cannot keep up would not take
    // a closing handshake in time either. Pending reads and writes end with an error.
    void close() {
        if (closed_) return;
        closed_ = true;
        ws.next_layer().close();
        wake_.cancel();
    }

    asio::awaitable<void> write_loop() {
        const auto keep_alive = this->shared_from_this();
        while (!closed_) {
            if (going_away_) {
                // Bounded by the stream's own time limits, and by the server stopping.
                co_await ws.async_close(websocket::close_code::going_away, as_result);
                close();
                co_return;
            }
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

private:
    static std::string peer_text(const tcp::socket& socket) {
        beast::error_code ec;
        const tcp::endpoint peer = socket.remote_endpoint(ec);
        if (ec) return "(address unknown)";
        return peer.address().is_v6() ? "[" + peer.address().to_string() + "]:" + std::to_string(peer.port())
                                      : peer.address().to_string() + ":" + std::to_string(peer.port());
    }

    std::string peer_;

public:
    net::WebSocket ws;

private:
    OutgoingQueue queue_;
    asio::steady_timer wake_;
    bool closed_ = false;
    bool going_away_ = false;
};

bool is_feed_path(beast::string_view target) {
    const beast::string_view path = target.substr(0, target.find('?'));
    return std::string_view(path.data(), path.size()) == base::feed_path;
}

asio::awaitable<void> refuse(net::ByteStream& stream, const http::request<http::string_body>& request,
                             http::status status) {
    http::response<http::string_body> response{status, request.version()};
    response.set(http::field::content_type, "text/plain");
    if (status == http::status::upgrade_required) response.set(http::field::upgrade, "websocket");
    response.body() = std::string(http::obsolete_reason(status)) + "\n";
    response.keep_alive(false);
    response.prepare_payload();
    co_await http::async_write(stream, response, as_result);
    co_await stream.async_shutdown(as_result);
}

asio::awaitable<void> serve_client(std::shared_ptr<Client> client, Server& server) {
    auto& ws = client->ws;
    net::ByteStream& stream = ws.next_layer();
    // Until the upgrade, a silent peer must not hold its socket for ever.
    stream.expires_after(handshake_time_limit);
    if (auto [ec] = co_await stream.async_handshake(beast::role_type::server, as_result); ec) co_return;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    if (auto [ec, read] = co_await http::async_read(stream, buffer, request, as_result); ec) co_return;
    if (!is_feed_path(request.target())) {
        co_await refuse(stream, request, http::status::not_found);
        co_return;
    }
    if (!websocket::is_upgrade(request)) {
        co_await refuse(stream, request, http::status::upgrade_required);
        co_return;
    }

    stream.expires_never();  // the WebSocket stream keeps its own time limits
    ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws.read_message_max(client_message_max);
    ws.auto_fragment(true);
    ws.write_buffer_bytes(frame_bytes);
    if (auto [ec] = co_await ws.async_accept(request, as_result); ec) co_return;

    // The snapshot is of the state after the latest tick, so the next update
    // follows on from it; both happen without a suspension in between.
    if (FeedMessage first = joining_message(server)) client->send(first);
    server.clients.push_back(client);
    if (!server.client_joined) {
        server.client_joined = true;
        if (server.on_first_client) server.on_first_client();
    }
    asio::co_spawn(ws.get_executor(), client->write_loop(), asio::detached);
    co_await client->read_loop();
}

}  // namespace

void start_client_session(tcp::socket socket, Server& server) {
    const std::size_t backlog_limit = std::size_t{server.options.max_backlog_mib} << 20;
    const auto executor = socket.get_executor();
    auto client = std::make_shared<Client>(std::move(socket), backlog_limit, server.tls);
    asio::co_spawn(executor, serve_client(std::move(client), server), asio::detached);
}

}  // namespace tv::feed_tool
