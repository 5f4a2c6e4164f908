#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tv::feed {

// What one connection attempt needs from the URL text.
struct FeedTarget {
    std::string scheme;       // as written; checked only after the TCP connect
    std::string host;         // for name resolution and certificate checks: no brackets
    bool host_is_ip = false;  // an IPv4 or IPv6 literal: no SNI, verified as an address
    std::uint16_t port = 0;
    std::string host_header;     // authority without user information; port only when written
    std::string request_target;  // path and query, "/" for an empty path

    bool operator==(const FeedTarget&) const = default;
};

// Why a URL text names no target.
enum class FeedUrlProblem {
    not_a_url,       // not URL syntax at all
    no_host,         // no authority, or an empty host
    bad_port,        // a port other than 1 to 5 digits within 0-65535
    bad_path,        // a path that is neither empty nor starts with "/"
    unknown_scheme,  // no port, and a scheme other than exactly "ws" or "wss"
};

// Reads an absolute URL with a non-empty host. Without an explicit port the
// scheme must be exactly "ws" (80) or "wss" (443); with one, any scheme passes
// here. An empty port ("ws://host:/") is no port.
std::variant<FeedTarget, FeedUrlProblem> read_feed_url(std::string_view text);

// The port as written in a URL text, up to the path, query or fragment ("abc"
// in "ws://host:abc/ws"); empty when there is none. For showing a bad port.
std::string written_port(std::string_view text);

// The same, without the reason: nothing when the text is unusable.
std::optional<FeedTarget> parse_feed_url(std::string_view text);

}  // namespace tv::feed
