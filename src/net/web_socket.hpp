/*
 * Declares a WebSocket wrapper whose public async_ templates accept any Asio completion token but
 * do no work themselves. async_initiate turns the token into a handler, which is handed to a
 * private start_ function taking a fixed Handler or DoneHandler type. Those functions, and the
 * Beast stream behind the opaque Parts pointer, are defined in the source file. Settings such as
 * message limits, fragmentation, timeouts and the control callback are plain setters, and the
 * three queries read state the stream keeps from its reads and its close.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/multi_buffer.hpp>
#include <boost/beast/core/string_type.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream_base.hpp>
#include <boost/system/error_code.hpp>

#include "net/byte_stream.hpp"

namespace tv::net {

// The three WebSocket control frame kinds, as reported to a ControlCallback.
enum class ControlFrame { ping, pong, close };

// A WebSocket connection over a ByteStream, in either role. Beast's WebSocket
// stream is a large template; it is compiled once, behind this class, rather
// than in each of its users. The operations mirror the stream's, each with
// one kind of buffer, and take any Asio completion token.
class WebSocket {
public:
    using executor_type = boost::asio::any_io_executor;
    using Handler = ByteStream::Handler;
    using DoneHandler = ByteStream::DoneHandler;
    using ControlCallback = std::function<void(ControlFrame, boost::beast::string_view payload)>;
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    // Takes over a ByteStream; the second constructor builds that stream from a TCP socket and a
    // TLS context pointer.
    explicit WebSocket(ByteStream stream);
    WebSocket(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context* tls);
    // Copying is deleted, and with a user-declared copy constructor and destructor no move is
    // implicitly declared either, so a WebSocket stays where it was built; the initiations below
    // capture `this`.
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;
    // Declared here and defined in the source file, where Parts is complete.
    ~WebSocket();

    executor_type get_executor() const;
    ByteStream& next_layer();

    void read_message_max(std::size_t bytes);
    void auto_fragment(bool on);
    void write_buffer_bytes(std::size_t bytes);
    void set_option(const boost::beast::websocket::stream_base::timeout& limits);
    void set_option(boost::beast::websocket::stream_base::decorator decorate);
    void control_callback(ControlCallback callback);

    bool is_message_done() const;
    bool got_text() const;
    const boost::beast::websocket::close_reason& reason() const;

    // The opening handshake as a client; `response` holds the server's answer.
    template <class Token>
    auto async_handshake(boost::beast::websocket::response_type& response, std::string_view host,
                         std::string_view target, Token&& token) {
        // The response is captured by reference and filled in by the operation, so it must outlive
        // the completion.
        return boost::asio::async_initiate<Token, void(boost::system::error_code)>(
            [this, &response, host, target](auto handler) {
                start_handshake(&response, host, target, std::move(handler));
            },
            token);
    }
    // Without a response object the server's answer is not kept for the caller.
    template <class Token>
    auto async_handshake(std::string_view host, std::string_view target, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code)>(
            [this, host, target](auto handler) { start_handshake(nullptr, host, target, std::move(handler)); }, token);
    }

    // The opening handshake as a server, for a request already read.
    template <class Token>
    auto async_accept(const Request& request, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code)>(
            [this, &request](auto handler) { start_accept(request, std::move(handler)); }, token);
    }

    // One whole message.
    template <class Token>
    auto async_read(boost::beast::flat_buffer& buffer, Token&& token) {
        // The buffer receives the message and must stay alive until the handler runs; the
        // completion's size is the number of bytes read.
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this, &buffer](auto handler) { start_read(buffer, std::move(handler)); }, token);
    }

    // Up to `limit` more bytes of the current message.
    template <class Token>
    auto async_read_some(boost::beast::multi_buffer& buffer, std::size_t limit, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this, &buffer, limit](auto handler) { start_read_some(buffer, limit, std::move(handler)); }, token);
    }

    // Sends the bytes as one message; only the pointer and size are captured, so the bytes
    // themselves must remain valid until completion, as Asio requires of buffers.
    template <class Token>
    auto async_write(boost::asio::const_buffer message, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this, message](auto handler) { start_write(message, std::move(handler)); }, token);
    }

    // The closing handshake, started by this side.
    template <class Token>
    auto async_close(const boost::beast::websocket::close_reason& reason, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code)>(
            [this, reason](auto handler) { start_close(reason, std::move(handler)); }, token);
    }

private:
    // Each start_ function takes an already formed handler of a fixed type, so no Beast template
    // is instantiated in the callers.
    void start_handshake(boost::beast::websocket::response_type* response, std::string_view host,
                         std::string_view target, DoneHandler handler);
    void start_accept(const Request& request, DoneHandler handler);
    void start_read(boost::beast::flat_buffer& buffer, Handler handler);
    void start_read_some(boost::beast::multi_buffer& buffer, std::size_t limit, Handler handler);
    void start_write(boost::asio::const_buffer message, Handler handler);
    void start_close(const boost::beast::websocket::close_reason& reason, DoneHandler handler);

    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tv::net
