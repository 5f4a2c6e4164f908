#include "feed/connect/feed_transport.hpp"

#include <optional>
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "feed/connect/feed_error.hpp"
#include "feed/connect/feed_keepalive.hpp"
#include "feed/connect/feed_observer.hpp"
#include "feed/connect/feed_resolve.hpp"
#include "feed/connect/feed_tls.hpp"

namespace asio = boost::asio;

namespace tv::feed {

using asio::ip::tcp;
using boost::system::error_code;

struct FeedTransport::Parts {
    std::optional<tcp::socket> plain;
    // The context outlives the stream made from it.
    std::unique_ptr<asio::ssl::context> context;
    std::optional<asio::ssl::stream<tcp::socket>> tls;
};

FeedTransport::FeedTransport(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

FeedTransport::~FeedTransport() = default;

asio::any_io_executor FeedTransport::get_executor() const {
    return parts_->tls ? parts_->tls->get_executor() : parts_->plain->get_executor();
}

void FeedTransport::async_read_some(asio::mutable_buffer buffer, Handler handler) {
    if (parts_->tls) {
        parts_->tls->async_read_some(buffer, std::move(handler));
    } else {
        parts_->plain->async_read_some(buffer, std::move(handler));
    }
}

void FeedTransport::async_write_some(asio::const_buffer buffer, Handler handler) {
    if (parts_->tls) {
        parts_->tls->async_write_some(buffer, std::move(handler));
    } else {
        parts_->plain->async_write_some(buffer, std::move(handler));
    }
}

void FeedTransport::close() {
    error_code ignored;
    if (parts_->tls) {
        parts_->tls->lowest_layer().close(ignored);
    } else {
        parts_->plain->close(ignored);
    }
}

asio::awaitable<OpenedTransport> open_transport(const FeedTarget& target, FeedObserver* observer) {
    LookupAnswer lookup = co_await resolve_detached(target.host, target.port);
    const std::vector<tcp::endpoint>& endpoints = lookup.endpoints;
    if (observer && endpoints.empty()) observer->lookup_failed(lookup.failure);
    if (observer) observer->resolved(endpoints);
    if (endpoints.empty()) co_return OpenedTransport{FeedError::no_address, nullptr};

    error_code error;
    tcp::socket socket(co_await asio::this_coro::executor);
    const tcp::endpoint endpoint =
        co_await asio::async_connect(socket, endpoints, asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return OpenedTransport{error, nullptr};
    watch_for_silent_peer(socket);
    if (observer) observer->connected(endpoint);

    auto parts = std::make_unique<FeedTransport::Parts>();
    if (target.scheme == "ws") {
        parts->plain.emplace(std::move(socket));
        co_return OpenedTransport{{}, std::make_unique<FeedTransport>(std::move(parts))};
    }
    if (target.scheme != "wss") co_return OpenedTransport{FeedError::unsupported_scheme, nullptr};

    parts->context = make_tls_context(error);
    if (error) co_return OpenedTransport{error, nullptr};
    parts->tls.emplace(std::move(socket), *parts->context);
    error = prepare_tls_peer(parts->tls->native_handle(), target.host, target.host_is_ip);
    if (error) co_return OpenedTransport{error, nullptr};
    co_await parts->tls->async_handshake(asio::ssl::stream_base::client,
                                         asio::redirect_error(asio::use_awaitable, error));
    if (observer) observer->tls_finished(parts->tls->native_handle(), error);
    if (error) co_return OpenedTransport{error, nullptr};
    co_return OpenedTransport{{}, std::make_unique<FeedTransport>(std::move(parts))};
}

}  // namespace tv::feed
