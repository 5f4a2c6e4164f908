#include "receive.hpp"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/url/parse.hpp>

#include "base/utf8.hpp"
#include "feed/connect/feed_apply.hpp"
#include "model/app.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace tv::feed_tool {

using tcp = asio::ip::tcp;

namespace {

const char* const receive_usage =
    "Usage: tickvane-feed receive [--apply] URL\n"
    "\n"
    "Connect to a ws:// feed, read every message and discard it. On close, error,\n"
    "SIGINT or SIGTERM print \"messages N bytes B\" on standard output.\n"
    "\n"
    "  --apply  decode every message with the client's decoder and apply it to the\n"
    "           client's state record as its feed task does, drawing nothing; the\n"
    "           count line ends with \" rows R\", the rows held at the end\n";

// The client accepts messages up to this size; so does this reader.
constexpr std::uint64_t message_max = 64ull * 1024 * 1024;
// Completions yield error codes in a tuple instead of throwing, so each step can record its own
// error text.
constexpr auto as_result = asio::as_tuple(asio::use_awaitable);

struct Target {
    std::string host;
    std::string port;
    std::string path;
};

// Accepts only the ws scheme with a host; the port defaults to 80 and an empty target to "/", and
// encoded_target keeps any query string.
std::optional<Target> parse_target(const char* text) {
    auto url = boost::urls::parse_uri(text);
    if (!url || url->scheme() != "ws" || url->host().empty()) return std::nullopt;
    Target target;
    target.host = url->host_address();
    target.port = url->has_port() ? std::string(url->port()) : "80";
    target.path = url->encoded_target().empty() ? "/" : std::string(url->encoded_target());
    return target;
}

struct Counts {
    std::uint64_t messages = 0;
    std::uint64_t bytes = 0;
    // Stays empty when the stream ended by a close or a signal.
    std::string error;
};

// Where each message goes: nowhere, or into a state record exactly as the
// client's feed task puts it there.
struct Sink {
    // Null when --apply was not given, in which case messages are only counted.
    model::SharedApp* shared = nullptr;

    void take(std::string_view text, bool is_text) const {
        // Text frames are UTF-8 checked by the WebSocket layer; binary ones only here.
        if (shared != nullptr && (is_text || base::is_valid_utf8(text))) feed::apply_feed_text(*shared, text);
    }
};

asio::awaitable<void> receive(websocket::stream<tcp::socket>& ws, const Target& target, const Sink& sink,
                              Counts& counts) {
    tcp::resolver resolver(ws.get_executor());
    auto [resolve_error, endpoints] = co_await resolver.async_resolve(target.host, target.port, as_result);
    if (resolve_error) {
        counts.error = "resolve: " + resolve_error.message();
        co_return;
    }
    auto [connect_error, endpoint] = co_await asio::async_connect(ws.next_layer(), endpoints, as_result);
    if (connect_error) {
        counts.error = "connect: " + connect_error.message();
        co_return;
    }
    // A longer message makes the read fail, which ends the run with a read error.
    ws.read_message_max(message_max);
    // The client hands ping, pong and close payloads to its decoder too.
    ws.control_callback([&sink](websocket::frame_type, beast::string_view payload) {
        std::string_view text(payload.data(), payload.size());
        // Control frames are not counted, and a payload that is not valid UTF-8 is not passed on.
        if (base::is_valid_utf8(text)) sink.take(text, true);
    });
    // The Host value carries the port actually connected to, taken from the resolved endpoint.
    const std::string host = target.host + ":" + std::to_string(endpoint.port());
    auto [handshake_error] = co_await ws.async_handshake(host, target.path, as_result);
    if (handshake_error) {
        counts.error = "handshake: " + handshake_error.message();
        co_return;
    }
    // Marks the record connected before any message is applied to it.
    if (sink.shared != nullptr) feed::set_connected(*sink.shared, true);
    beast::flat_buffer buffer;
    for (;;) {
        auto [read_error, size] = co_await ws.async_read(buffer, as_result);
        if (read_error) {
            // Closed by the server or by a signal: both end the count normally.
            if (read_error != websocket::error::closed && read_error != asio::error::operation_aborted) {
                counts.error = "read: " + read_error.message();
            }
            co_return;
        }
        ++counts.messages;
        counts.bytes += size;
        sink.take(std::string_view(static_cast<const char*>(buffer.data().data()), buffer.size()), ws.got_text());
        // Clears the buffer so the next read holds only the next message.
        buffer.consume(buffer.size());
    }
}

}  // namespace

int run_receive(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(receive_usage, stdout);
        return 0;
    }
    // --apply is recognised only as the first of exactly two arguments, before the URL.
    const bool apply = argc == 3 && std::strcmp(argv[1], "--apply") == 0;
    // The URL is always the last argument; any other argument count leaves target empty and ends
    // in the usage error.
    std::optional<Target> target = argc == 2 || apply ? parse_target(argv[argc - 1]) : std::nullopt;
    if (!target) {
        std::fprintf(stderr, "error: expected [--apply] and one ws:// URL\n\n%s", receive_usage);
        return 2;
    }
    model::SharedApp shared{{}, model::App::create(50)};
    const Sink sink{apply ? &shared : nullptr};
    // The hint of 1 matches the single thread that calls run().
    asio::io_context context(1);
    websocket::stream<tcp::socket> ws(context);
    Counts counts;
    asio::signal_set signals(context, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& ec, int) {
        // A set error code means the wait was cancelled after the coroutine ended, so there is
        // nothing to close.
        if (ec) return;
        boost::system::error_code ignored;
        // Closing the socket aborts the pending read, which the read loop treats as a normal end.
        ws.next_layer().close(ignored);
    });
    // Cancelling the signal wait leaves the context with no work, so run() returns once the
    // coroutine is done.
    asio::co_spawn(context, receive(ws, *target, sink, counts), [&](std::exception_ptr) { signals.cancel(); });
    context.run();
    // The counts are printed even after an error, so a partial run still reports what arrived.
    std::printf("messages %llu bytes %llu", static_cast<unsigned long long>(counts.messages),
                static_cast<unsigned long long>(counts.bytes));
    if (apply) std::printf(" rows %zu", shared.app.rows.size());
    std::printf("\n");
    if (!counts.error.empty()) {
        std::fprintf(stderr, "Error: %s\n", counts.error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace tv::feed_tool
