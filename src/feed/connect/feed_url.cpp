#include "feed/connect/feed_url.hpp"

#include <utility>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

namespace tv::feed {

namespace {

// Boost.URL accepts any run of digits as a port; only 0-65535 name one.
std::optional<std::uint16_t> port_value(std::string_view digits) {
    std::uint32_t value = 0;
    for (char digit : digits) {
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::variant<FeedTarget, FeedUrlProblem> read_feed_url(std::string_view text) {
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed) return FeedUrlProblem::not_a_url;
    const boost::urls::url_view& url = *parsed;
    if (!url.has_authority() || url.encoded_host().empty()) return FeedUrlProblem::no_host;

    FeedTarget target;
    target.scheme = url.scheme();
    target.host = url.host_address();
    target.host_is_ip =
        url.host_type() == boost::urls::host_type::ipv4 || url.host_type() == boost::urls::host_type::ipv6;
    target.host_header = url.encoded_host();

    // "ws://host:/" has an empty port, which names no port at all.
    if (url.has_port() && !url.port().empty()) {
        auto port = port_value(url.port());
        if (!port) return FeedUrlProblem::bad_port;
        target.port = *port;
        target.host_header += ':';
        target.host_header += url.port();
    } else if (target.scheme == "ws") {
        target.port = 80;
    } else if (target.scheme == "wss") {
        target.port = 443;
    } else {
        return FeedUrlProblem::unknown_scheme;
    }

    target.request_target = url.encoded_path().empty() ? "/" : std::string(url.encoded_path());
    if (url.has_query()) {
        target.request_target += '?';
        target.request_target += url.encoded_query();
    }
    return target;
}

std::optional<FeedTarget> parse_feed_url(std::string_view text) {
    auto read = read_feed_url(text);
    if (auto* target = std::get_if<FeedTarget>(&read)) return std::move(*target);
    return std::nullopt;
}

}  // namespace tv::feed
