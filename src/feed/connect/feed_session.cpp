#include "feed/connect/feed_session.hpp"

#include <exception>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/websocket/error.hpp>

#include "base/utf8.hpp"
#include "feed/connect/feed_error.hpp"
#include "feed/connect/feed_sink.hpp"
#include "feed/connect/feed_transport.hpp"
#include "feed/connect/feed_url.hpp"
#include "feed/connect/frame_guard.hpp"
#include "feed/connect/frame_limiter.hpp"
#include "feed/connect/message_buffer.hpp"
#include "feed/decode/streamed_reader.hpp"
#include "net/web_socket.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace tv::feed {

using boost::system::error_code;

namespace {

// A message is read this many bytes at a time at most.
constexpr std::size_t read_piece = 64 * 1024;
// A message not read whole by this size is decoded as it arrives; smaller
// ones are read whole, as are all when nothing may be streamed.
constexpr std::size_t stream_from = 1024 * 1024;

// Beast writes its own header values and order; the server sees exactly these
// five, in this order.
void write_request_headers(websocket::request_type& request) {
    std::string host(request[http::field::host]);
    std::string key(request[http::field::sec_websocket_key]);
    request.clear();
    request.insert(http::field::host, host);
    request.insert(http::field::connection, "Upgrade");
    request.insert(http::field::upgrade, "websocket");
    request.insert(http::field::sec_websocket_version, "13");
    request.insert(http::field::sec_websocket_key, key);
}

// The start line and headers of a request or response, one line each.
template <bool is_request, class Fields>
std::string head_text(const http::header<is_request, Fields>& head) {
    std::string text;
    if constexpr (is_request) {
        text = std::string(head.method_string()) + " " + std::string(head.target()) + " HTTP/1.1\n";
    } else {
        text = "HTTP/" + std::to_string(head.version() / 10) + "." + std::to_string(head.version() % 10) + " " +
               std::to_string(head.result_int()) + " " + std::string(head.reason()) + "\n";
    }
    for (const auto& field : head) {
        text += std::string(field.name_string()) + ": " + std::string(field.value()) + "\n";
    }
    return text;
}

std::string_view control_kind(net::ControlFrame kind) {
    switch (kind) {
        case net::ControlFrame::ping: return "ping";
        case net::ControlFrame::pong: return "pong";
        case net::ControlFrame::close: return "close";
    }
    return "control";
}

}  // namespace

asio::awaitable<SessionEnd> run_feed_session(std::string url, FeedSink& sink, std::chrono::milliseconds silence_limit,
                                             std::chrono::milliseconds opening_limit) {
    std::optional<FeedTarget> target = parse_feed_url(url);
    if (!target) co_return SessionEnd{false, FeedError::bad_url};

    OpeningDeadline deadline(co_await asio::this_coro::executor, opening_limit);
    OpenedTransport opened = co_await open_transport(*target, &sink, silence_limit, deadline);
    if (opened.error) co_return SessionEnd{false, opened.error};

    FrameGuard guard;
    net::WebSocket ws(std::move(*opened.transport));
    ws.next_layer().check_reads([&guard](std::span<const unsigned char> bytes) { return guard.scan(bytes); });
    ws.next_layer().close_at_teardown();
    ws.read_message_max(FrameLimiter::max_message);
    std::string request_head;  // for the handshake's answer
    ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
        write_request_headers(request);
        request_head = head_text(request);
    }));

    // Ping, pong and close payloads reach the sink as they come. The callback
    // runs inside a read, where nothing may be thrown: a failure is kept, and
    // closing the socket ends the read so that it surfaces at once.
    std::exception_ptr callback_failure;
    ws.control_callback([&](net::ControlFrame kind, beast::string_view payload) {
        std::string_view text(payload.data(), payload.size());
        try {
            sink.control_frame(control_kind(kind), text, base::is_valid_utf8(text));
        } catch (...) {
            callback_failure = std::current_exception();
            ws.next_layer().close();
        }
    });

    error_code error;
    websocket::response_type response;
    deadline.guard([&ws] { ws.next_layer().close(); });
    co_await ws.async_handshake(response, target->host_header, target->request_target,
                                asio::redirect_error(asio::use_awaitable, error));
    deadline.met();
    error = deadline.outcome(error);
    // Beast has checked the answer: status 101, HTTP/1.1, the accept key, and
    // Upgrade and Connection as token lists (RFC 6455) that name "websocket"
    // and "upgrade" in any letter case.
    {
        // Other errors come before a response was read.
        const bool read = !error || error == websocket::condition::handshake_failed;
        std::string response_head;
        HandshakeAnswer answer{.first_bytes = guard.first_bytes(), .request_head = request_head};
        if (read) {
            response_head = head_text(response);
            answer.response_head = response_head;
            answer.extensions = response[http::field::sec_websocket_extensions];
            answer.status = response.result_int();
            answer.reason = response.reason();
            answer.upgrade = response[http::field::upgrade];
            answer.connection = response[http::field::connection];
            answer.location = response[http::field::location];
            answer.content_type = response[http::field::content_type];
            answer.body = response.body();
        }
        sink.handshake_finished(answer, error);
    }
    if (error) co_return SessionEnd{false, error};

    sink.opened();
    // A large message (a snapshot) is decoded as it arrives, never held whole,
    // when the sink takes it so.
    const bool may_stream = sink.takes_streamed();
    MessageBuffer buffer;
    std::optional<StreamedReader> stream;
    std::size_t streamed_bytes = 0;
    for (;;) {
        co_await ws.async_read_some(buffer.storage(), read_piece, asio::redirect_error(asio::use_awaitable, error));
        if (callback_failure) std::rethrow_exception(callback_failure);
        if (error) break;
        const bool done = ws.is_message_done();
        if (!stream && may_stream && !done && buffer.size() >= stream_from) stream.emplace();
        if (stream) {
            streamed_bytes += buffer.size();
            buffer.append_to(*stream);
            sink.message_progress({.bytes = streamed_bytes, .text = ws.got_text(), .whole = done});
            if (!done) continue;
            sink.message_received(streamed_bytes);
            StreamedMessage streamed = stream->finish();
            stream.reset();
            streamed_bytes = 0;
            sink.streamed(std::move(streamed));
            continue;
        }
        sink.message_progress({.bytes = buffer.size(), .text = ws.got_text(), .whole = done});
        if (!done) continue;
        // Text frames are UTF-8 checked by Beast; binary ones only here.
        const bool decodable = ws.got_text() || base::is_valid_utf8(buffer.text());
        sink.message_received(buffer.text().size());
        sink.message(buffer, decodable);
        buffer.clear();
    }
    const bool close_frame = error == websocket::error::closed;
    sink.ended(ConnectionEnding{.close_frame = close_frame,
                                .code = static_cast<std::uint16_t>(ws.reason().code),
                                .reason = std::string_view(ws.reason().reason.data(), ws.reason().reason.size()),
                                .cut_message = !close_frame && guard.mid_message()});
    co_return SessionEnd{true, error};
}

}  // namespace tv::feed
