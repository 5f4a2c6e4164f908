/*
 * Opens the byte stream under one feed connection in steps: name lookup, TCP connect, then for
 * "wss" a TLS handshake, all bounded by one OpeningDeadline. Before each waiting step the deadline
 * is given a way to stop that step, and that way is cleared afterwards. outcome() then reads any
 * error as timed out once the time has run out. The observer, when given, hears of each step.
 * Every return carries either an error with no stream, or the stream with no error.
 */
#include "feed/connect/feed_transport.hpp"

#include <utility>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/role.hpp>

#include "feed/connect/feed_error.hpp"
#include "feed/connect/feed_keepalive.hpp"
#include "feed/connect/feed_observer.hpp"
#include "feed/connect/feed_resolve.hpp"
#include "feed/connect/feed_tls.hpp"
#include "feed/connect/opening_deadline.hpp"

namespace asio = boost::asio;

namespace tv::feed {

using asio::ip::tcp;
using boost::system::error_code;

asio::awaitable<OpenedTransport> open_transport(const FeedTarget& target, FeedObserver* observer,
                                                std::chrono::milliseconds silence_limit, OpeningDeadline& deadline) {
    LookupAnswer lookup = co_await resolve_detached(target.host, target.port, system_lookup, &deadline);
    // A lookup that ends after the deadline passed is discarded; outcome({}) yields timed out.
    if (deadline.passed()) co_return OpenedTransport{deadline.outcome({}), nullptr};
    const std::vector<tcp::endpoint>& endpoints = lookup.endpoints;
    // The lookup's reason is reported only when no address came back.
    if (observer && endpoints.empty()) observer->lookup_failed(lookup.failure);
    if (observer) observer->resolved(endpoints);
    if (endpoints.empty()) co_return OpenedTransport{FeedError::no_address, nullptr};

    error_code error;
    tcp::socket socket(co_await asio::this_coro::executor);
    // Closing the socket makes the pending async_connect finish with an error, which outcome()
    // then turns into timed out.
    deadline.guard([&socket] {
        error_code ignored;
        socket.close(ignored);
    });
    // Once the time has run out, no further address is tried.
    const auto in_time = [&deadline](const error_code&, const tcp::endpoint&) { return !deadline.passed(); };
    const tcp::endpoint endpoint =
        co_await asio::async_connect(socket, endpoints, in_time, asio::redirect_error(asio::use_awaitable, error));
    // The guard refers to the local socket, which is moved into the stream below, so it is dropped
    // as soon as the connect ends.
    deadline.guard({});
    error = deadline.outcome(error);
    if (error) co_return OpenedTransport{error, nullptr};
    // The silence limit is set on the raw socket while it is still at hand, before it is moved
    // into the stream.
    watch_for_silent_peer(socket, silence_limit);
    if (observer) observer->connected(endpoint);

    std::unique_ptr<asio::ssl::context> tls;  // none for "ws"
    // The scheme is checked only here, so a URL with an explicit port and another scheme still
    // makes a TCP connection before it fails.
    if (target.scheme == "wss") {
        tls = make_tls_context(error);
        if (error) co_return OpenedTransport{error, nullptr};
    } else if (target.scheme != "ws") {
        co_return OpenedTransport{FeedError::unsupported_scheme, nullptr};
    }
    auto stream = std::make_unique<net::ByteStream>(std::move(socket), std::move(tls));
    if (SSL* handle = stream->tls_handle()) {
        error = prepare_tls_peer(handle, target.host, target.host_is_ip);
        if (error) co_return OpenedTransport{error, nullptr};
        // Closing the stream ends a handshake that is under way.
        deadline.guard([&stream] { stream->close(); });
        co_await stream->async_handshake(boost::beast::role_type::client,
                                         asio::redirect_error(asio::use_awaitable, error));
        deadline.guard({});
        error = deadline.outcome(error);
        // The observer gets the handshake result even when it failed, already read as timed out if
        // the time ran out.
        if (observer) observer->tls_finished(handle, error);
        if (error) co_return OpenedTransport{error, nullptr};
    }
    co_return OpenedTransport{{}, std::move(stream)};
}

}  // namespace tv::feed
