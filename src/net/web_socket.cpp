/*
 * Adapts Beast's WebSocket stream over a ByteStream to the WebSocket class. Every setting and
 * query forwards to the one stream held in Parts, and each start_ function launches the matching
 * Beast operation with a type-erased handler. Before it reaches Beast, each handler is wrapped so
 * that its completion runs on the stream's executor while keeping the handler's cancellation slot.
 */
#include "net/web_socket.hpp"

#include <boost/beast/websocket/stream.hpp>

#include "net/stream_executor.hpp"

namespace tv::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// Defined only here, so Beast's WebSocket stream template is instantiated in this file alone; the
// stream owns the ByteStream it was given.
struct WebSocket::Parts {
    explicit Parts(ByteStream stream) : ws(std::move(stream)) {}
    websocket::stream<ByteStream> ws;
};

WebSocket::WebSocket(ByteStream stream) : parts_(std::make_unique<Parts>(std::move(stream))) {}

WebSocket::WebSocket(asio::ip::tcp::socket socket, asio::ssl::context* tls)
    : WebSocket(ByteStream(std::move(socket), tls)) {}

// Defaulted here, where Parts is a complete type, as the unique_ptr's deleter needs it to be.
WebSocket::~WebSocket() = default;

WebSocket::executor_type WebSocket::get_executor() const { return parts_->ws.get_executor(); }

ByteStream& WebSocket::next_layer() { return parts_->ws.next_layer(); }

void WebSocket::read_message_max(std::size_t bytes) { parts_->ws.read_message_max(bytes); }

void WebSocket::auto_fragment(bool on) { parts_->ws.auto_fragment(on); }

void WebSocket::write_buffer_bytes(std::size_t bytes) { parts_->ws.write_buffer_bytes(bytes); }

void WebSocket::set_option(const websocket::stream_base::timeout& limits) { parts_->ws.set_option(limits); }

void WebSocket::set_option(websocket::stream_base::decorator decorate) { parts_->ws.set_option(std::move(decorate)); }

// Beast's three frame kinds map one to one onto ControlFrame, and the payload is passed through to
// the callback as Beast gives it.
void WebSocket::control_callback(ControlCallback callback) {
    parts_->ws.control_callback(
        [callback = std::move(callback)](websocket::frame_type kind, beast::string_view payload) {
            switch (kind) {
                case websocket::frame_type::ping: return callback(ControlFrame::ping, payload);
                case websocket::frame_type::pong: return callback(ControlFrame::pong, payload);
                case websocket::frame_type::close: return callback(ControlFrame::close, payload);
            }
        });
}

bool WebSocket::is_message_done() const { return parts_->ws.is_message_done(); }

bool WebSocket::got_text() const { return parts_->ws.got_text(); }

const websocket::close_reason& WebSocket::reason() const { return parts_->ws.reason(); }

// A null response chooses Beast's overload that keeps no copy of the server's reply; both views
// are rebuilt from data and size because Beast takes its own string_view type.
void WebSocket::start_handshake(websocket::response_type* response, std::string_view host, std::string_view target,
                                DoneHandler handler) {
    const beast::string_view host_text(host.data(), host.size());
    const beast::string_view target_text(target.data(), target.size());
    if (response) {
        parts_->ws.async_handshake(*response, host_text, target_text,
                                   on_stream_executor_cancellable(std::move(handler)));
    } else {
        parts_->ws.async_handshake(host_text, target_text, on_stream_executor_cancellable(std::move(handler)));
    }
}

// Every start_ function wraps the handler the same way, so each completion runs on the stream's
// executor and a cancellation signalled through the caller's slot still reaches the Beast
// operation.
void WebSocket::start_accept(const Request& request, DoneHandler handler) {
    parts_->ws.async_accept(request, on_stream_executor_cancellable(std::move(handler)));
}

void WebSocket::start_read(beast::flat_buffer& buffer, Handler handler) {
    parts_->ws.async_read(buffer, on_stream_executor_cancellable(std::move(handler)));
}

void WebSocket::start_read_some(beast::multi_buffer& buffer, std::size_t limit, Handler handler) {
    parts_->ws.async_read_some(buffer, limit, on_stream_executor_cancellable(std::move(handler)));
}

void WebSocket::start_write(asio::const_buffer message, Handler handler) {
    parts_->ws.async_write(message, on_stream_executor_cancellable(std::move(handler)));
}

void WebSocket::start_close(const websocket::close_reason& reason, DoneHandler handler) {
    parts_->ws.async_close(reason, on_stream_executor_cancellable(std::move(handler)));
}

}  // namespace tv::net
