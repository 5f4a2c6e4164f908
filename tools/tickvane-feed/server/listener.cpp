/*
 * Sets up the listening side of the server: a TLS context built from the certificate and key
 * options, an acceptor bound to the configured address, and a coroutine that accepts connections
 * and hands each socket to start_client_session. open_acceptor has to succeed before accept_loop
 * is started on the acceptor. The loop ends only when an accept reports operation_aborted, which
 * happens when the acceptor is closed or its operations are cancelled. Any other accept error is
 * retried after a short pause.
 */
#include "server/listener.hpp"

#include <openssl/ssl.h>

#include <chrono>

#include <boost/asio.hpp>

#include "server/client_session.hpp"

namespace tv::feed_tool {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

base::Result<ssl::context> make_server_tls_context(const ServeOptions& options) {
    ssl::context context(ssl::context::tls_server);
    context.set_options(ssl::context::default_workarounds | ssl::context::no_compression);
    // Set through OpenSSL on the native handle: a peer that offers only versions older than TLS
    // 1.2 fails the handshake.
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    boost::system::error_code ec;
    // The error-code overloads turn a missing or unreadable file into a returned message naming
    // that file, rather than an exception.
    context.use_certificate_chain_file(options.tls_cert, ec);
    if (ec) return base::Error{"cannot load the certificate '" + options.tls_cert + "': " + ec.message()};
    context.use_private_key_file(options.tls_key, ssl::context::pem, ec);
    if (ec) return base::Error{"cannot load the private key '" + options.tls_key + "': " + ec.message()};
    return context;
}

std::string endpoint_text(const tcp::endpoint& endpoint) {
    const auto address = endpoint.address();
    // IPv6 addresses are bracketed so the port's colon cannot be read as part of the address: ::1
    // on port 30106 gives "[::1]:30106".
    const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return host + ":" + std::to_string(endpoint.port());
}

base::Result<void> open_acceptor(tcp::acceptor& acceptor, const ServeOptions& options) {
    // make_address without an error code throws on text that is not an IP literal, so options.host
    // must already be a literal.
    const tcp::endpoint endpoint(asio::ip::make_address(options.host), options.port);
    boost::system::error_code ec;
    acceptor.open(endpoint.protocol(), ec);
    // Each step runs only when the one before it succeeded, so ec ends up holding the first
    // failure. reuse_address lets a restarted server bind a port whose earlier connections are
    // still in TIME_WAIT.
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    // A port already taken gets a hint pointing at --listen and port 0.
    if (ec == asio::error::address_in_use) {
        return base::Error{"cannot listen on " + endpoint_text(endpoint) + ": " + ec.message() +
                           " (another program has this port: pick another with --listen, or port 0 for a free one)"};
    }
    if (ec) return base::Error{"cannot listen on " + endpoint_text(endpoint) + ": " + ec.message()};
    return {};
}

asio::awaitable<void> accept_loop(tcp::acceptor& acceptor, Server& server) {
    constexpr auto as_result = asio::as_tuple(asio::use_awaitable);
    asio::steady_timer pause(acceptor.get_executor());
    for (;;) {
        auto [ec, socket] = co_await acceptor.async_accept(as_result);
        // Closing the acceptor aborts the pending accept. This is the only exit from the loop.
        if (ec == asio::error::operation_aborted) co_return;
        // Any other failure waits 100 ms and tries again, so a lasting error does not spin the
        // loop.
        if (ec) {
            // Out of descriptors, for instance: let some connections end first.
            pause.expires_after(100ms);
            co_await pause.async_wait(as_result);
            continue;
        }
        boost::system::error_code ignored;
        // Disables Nagle's algorithm so small update frames go out at once. A failure is ignored
        // because the connection works without it.
        socket.set_option(tcp::no_delay(true), ignored);
        start_client_session(std::move(socket), server);
    }
}

}  // namespace tv::feed_tool
