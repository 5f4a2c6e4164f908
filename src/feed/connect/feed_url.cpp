#include "feed/connect/feed_url.hpp"

#include <utility>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

namespace tv::feed {

namespace {

// Boost.URL accepts any run of digits as a port; only 1 to 5 of them within
// 0-65535 name one here.
std::optional<std::uint16_t> port_value(std::string_view digits) {
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    std::uint32_t value = 0;
    for (char digit : digits) {
        if (digit < '0' || digit > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    if (value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// After an authority a path is empty or starts with "/". Boost.URL ends a
// port at its first character that is no digit and reads the rest as a path
// ("ws://host:3o106/ws" as port "3", path "o106/ws"): such a path is the rest
// of a bad port.
bool path_is_rooted(std::string_view path) { return path.empty() || path.front() == '/'; }

}  // namespace

std::string written_port(std::string_view text) {
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed || !parsed->has_port()) return {};
    std::string port(parsed->port());
    std::string_view path = parsed->encoded_path();
    if (!path_is_rooted(path)) port += path.substr(0, path.find('/'));
    return port;
}

std::variant<FeedTarget, FeedUrlProblem> read_feed_url(std::string_view text) {
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed) return FeedUrlProblem::not_a_url;
    const boost::urls::url_view& url = *parsed;
    if (!url.has_authority() || url.encoded_host().empty()) return FeedUrlProblem::no_host;
    if (!path_is_rooted(url.encoded_path())) {
        return url.has_port() ? FeedUrlProblem::bad_port : FeedUrlProblem::bad_path;
    }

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
