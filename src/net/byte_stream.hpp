#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <utility>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/system/error_code.hpp>

#include "net/first_buffer.hpp"

struct ssl_st;

namespace tv::net {

// A byte stream for Beast's HTTP and WebSocket code: a TCP stream with time
// limits, or TLS over one, in either role; the client's feed connection and
// the tool's server both run on it. Its operations are type-erased, so
// that code is compiled once for both kinds and never sees the TLS templates.
// Reads and writes take the first non-empty buffer only, which a read_some or
// write_some may always do.
class ByteStream {
public:
    using executor_type = boost::asio::any_io_executor;
    using Handler = boost::asio::any_completion_handler<void(boost::system::error_code, std::size_t)>;
    using DoneHandler = boost::asio::any_completion_handler<void(boost::system::error_code)>;
    // Sees every byte read, in order, before the reader does; an error it
    // returns ends that read with none of its bytes.
    using ReadCheck = std::function<boost::system::error_code(std::span<const unsigned char>)>;

    // TLS over the socket when `tls` is given, else plain TCP. A borrowed
    // context must outlive the stream; an owned one lives as long as it.
    ByteStream(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context* tls);
    ByteStream(boost::asio::ip::tcp::socket socket, std::unique_ptr<boost::asio::ssl::context> tls);
    ByteStream(ByteStream&&) noexcept;
    ~ByteStream();

    executor_type get_executor() const;
    // The TLS connection, to set up before the handshake; null over plain TCP.
    ssl_st* tls_handle();

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, boost::asio::mutable_buffer buffer) { start_read(buffer, std::move(handler)); }, token,
            first_buffer<boost::asio::mutable_buffer>(buffers));
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, boost::asio::const_buffer buffer) { start_write(buffer, std::move(handler)); }, token,
            first_buffer<boost::asio::const_buffer>(buffers));
    }

    template <class Token>
    auto async_connect(const boost::asio::ip::tcp::endpoint& endpoint, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code)>(
            [this](auto handler, const boost::asio::ip::tcp::endpoint& to) { start_connect(to, std::move(handler)); },
            token, endpoint);
    }

    // The TLS handshake in this role; completes at once over plain TCP.
    template <class Token>
    auto async_handshake(boost::beast::role_type role, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code)>(
            [this, role](auto handler) { start_handshake(role, std::move(handler)); }, token);
    }

    // Ends the connection after an HTTP answer: TLS sends its close_notify,
    // plain TCP shuts down its sending side.
    template <class Token>
    auto async_shutdown(Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code)>(
            [this](auto handler) { start_shutdown(std::move(handler)); }, token);
    }

    // Time limits of the TCP stream, as on a beast::tcp_stream.
    void expires_after(std::chrono::steady_clock::duration limit);
    void expires_never();

    // Closes the socket at once: pending reads and writes end with an error.
    void close();

    void check_reads(ReadCheck check);
    // After the WebSocket closing handshake, drop the socket at once instead
    // of waiting for the peer to end the connection, so that a closed
    // connection ends promptly.
    void close_at_teardown();

    // Found by the WebSocket layer through argument-dependent lookup: the
    // closing handshake of each kind of stream, as Beast does it for them.
    friend void teardown(boost::beast::role_type role, ByteStream& stream, boost::system::error_code& error) {
        stream.teardown_now(role, error);
    }
    template <class Token>
    friend void async_teardown(boost::beast::role_type role, ByteStream& stream, Token&& token) {
        stream.start_teardown(role, DoneHandler(std::forward<Token>(token)));
    }
    friend void beast_close_socket(ByteStream& stream) { stream.close(); }

private:
    void start_read(boost::asio::mutable_buffer buffer, Handler handler);
    void start_write(boost::asio::const_buffer buffer, Handler handler);
    void start_connect(const boost::asio::ip::tcp::endpoint& endpoint, DoneHandler handler);
    void start_handshake(boost::beast::role_type role, DoneHandler handler);
    void start_shutdown(DoneHandler handler);
    void start_teardown(boost::beast::role_type role, DoneHandler handler);
    void teardown_now(boost::beast::role_type role, boost::system::error_code& error);

    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tv::net
