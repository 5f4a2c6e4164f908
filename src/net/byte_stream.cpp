/*
 * Implements ByteStream over a heap-held Parts that holds either a plain tcp_stream or a TLS
 * stream over one. Each operation picks whichever is present and passes its handler through
 * on_stream_executor. A read check, when set, sees a read's bytes before its handler and can turn
 * them into an error. Teardown either closes the socket at once or runs Beast's teardown for the
 * stream kind. Parts stays at one address when the stream is moved, so pointers into it stay
 * valid.
 */
#include "net/byte_stream.hpp"

#include <optional>
#include <span>

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include "net/stream_executor.hpp"

namespace tv::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;

struct ByteStream::Parts {
    std::unique_ptr<asio::ssl::context> owned_context;  // declared first: the TLS stream goes before it
    std::optional<beast::tcp_stream> plain;
    std::optional<beast::ssl_stream<beast::tcp_stream>> tls;
    ReadCheck read_check;
    bool close_at_teardown = false;

    // The constructors set exactly one of plain and tls, so this always reaches a constructed TCP
    // stream.
    beast::tcp_stream& tcp() { return tls ? tls->next_layer() : *plain; }
};

ByteStream::ByteStream(asio::ip::tcp::socket socket, asio::ssl::context* tls) : parts_(std::make_unique<Parts>()) {
    if (tls) {
        parts_->tls.emplace(std::move(socket), *tls);
    } else {
        parts_->plain.emplace(std::move(socket));
    }
}

ByteStream::ByteStream(asio::ip::tcp::socket socket, std::unique_ptr<asio::ssl::context> tls)
    : ByteStream(std::move(socket), tls.get()) {
    // The delegated constructor built the TLS stream from the raw pointer; only then is the
    // context kept.
    parts_->owned_context = std::move(tls);
}

// Moving hands over the Parts pointer, so the moved-from stream has none and must not run
// operations.
ByteStream::ByteStream(ByteStream&&) noexcept = default;
ByteStream::~ByteStream() = default;

ByteStream::executor_type ByteStream::get_executor() const { return parts_->tcp().get_executor(); }

ssl_st* ByteStream::tls_handle() { return parts_->tls ? parts_->tls->native_handle() : nullptr; }

void ByteStream::start_read(asio::mutable_buffer buffer, Handler handler) {
    auto read = [this, buffer](auto done) {
        if (parts_->tls) {
            parts_->tls->async_read_some(buffer, std::move(done));
        } else {
            parts_->plain->async_read_some(buffer, std::move(done));
        }
    };
    // Without a check, the handler reaches the stream through on_stream_executor.
    if (!parts_->read_check) return read(on_stream_executor(std::move(handler)));
    // Bytes the check refuses never reach the reader.
    read([check = &parts_->read_check, buffer, handler = std::move(handler)](error_code error,
                                                                             std::size_t size) mutable {
        if (!error) {
            error = (*check)({static_cast<const unsigned char*>(buffer.data()), size});
            // A refused read reports 0 bytes, so the caller takes none of the buffer as filled.
            if (error) size = 0;
        }
        std::move(handler)(error, size);
    });
}

void ByteStream::start_write(asio::const_buffer buffer, Handler handler) {
    if (parts_->tls) {
        parts_->tls->async_write_some(buffer, on_stream_executor(std::move(handler)));
    } else {
        parts_->plain->async_write_some(buffer, on_stream_executor(std::move(handler)));
    }
}

void ByteStream::start_connect(const asio::ip::tcp::endpoint& endpoint, DoneHandler handler) {
    parts_->tcp().async_connect(endpoint, on_stream_executor(std::move(handler)));
}

void ByteStream::start_handshake(beast::role_type role, DoneHandler handler) {
    if (parts_->tls) {
        const auto side =
            role == beast::role_type::server ? asio::ssl::stream_base::server : asio::ssl::stream_base::client;
        return parts_->tls->async_handshake(side, on_stream_executor(std::move(handler)));
    }
    // Plain TCP has no handshake; success is posted rather than called, so the handler never runs
    // inside the initiating call.
    asio::post(get_executor(), [handler = std::move(handler)]() mutable { std::move(handler)(error_code{}); });
}

void ByteStream::start_shutdown(DoneHandler handler) {
    if (parts_->tls) return parts_->tls->async_shutdown(on_stream_executor(std::move(handler)));
    error_code error;
    // Only the sending side is shut down, so the peer sees the end of the stream; an error here is
    // handed to the posted handler.
    parts_->plain->socket().shutdown(asio::ip::tcp::socket::shutdown_send, error);
    asio::post(get_executor(), [handler = std::move(handler), error]() mutable { std::move(handler)(error); });
}

void ByteStream::start_teardown(beast::role_type role, DoneHandler handler) {
    using beast::websocket::async_teardown;
    if (parts_->close_at_teardown) {
        close();
        // Success is reported without waiting for the peer, posted for the same reason as in
        // start_handshake.
        asio::post(get_executor(), [handler = std::move(handler)]() mutable { std::move(handler)(error_code{}); });
        return;
    }
    if (parts_->tls) return async_teardown(role, *parts_->tls, on_stream_executor(std::move(handler)));
    async_teardown(role, parts_->plain->socket(), on_stream_executor(std::move(handler)));
}

void ByteStream::teardown_now(beast::role_type role, error_code& error) {
    using beast::websocket::teardown;
    if (parts_->close_at_teardown) {
        close();
        // The close's own result is not reported; the teardown counts as done.
        error = {};
        return;
    }
    if (parts_->tls) return teardown(role, *parts_->tls, error);
    teardown(role, parts_->plain->socket(), error);
}

// Limits are set on the TCP stream, so over TLS they act on the layer beneath it.
void ByteStream::expires_after(std::chrono::steady_clock::duration limit) { parts_->tcp().expires_after(limit); }

void ByteStream::expires_never() { parts_->tcp().expires_never(); }

// Replaces any earlier check; an empty function turns checking off, since start_read tests for
// one.
void ByteStream::check_reads(ReadCheck check) { parts_->read_check = std::move(check); }

void ByteStream::close_at_teardown() { parts_->close_at_teardown = true; }

// Closing the TCP layer also ends a TLS stream, without sending close_notify.
void ByteStream::close() { parts_->tcp().close(); }

}  // namespace tv::net
