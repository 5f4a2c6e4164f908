#include "feed/connect/feed_keepalive.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>

#include "feed/connect/silent_peer_limit.hpp"

namespace tv::feed {

namespace {

constexpr int unanswered_probes = 3;

void set_option(int fd, int level, int name, int value) { (void)setsockopt(fd, level, name, &value, sizeof value); }

// The system counts keepalive times in whole seconds, at least one.
int whole_seconds(std::chrono::milliseconds time) {
    return std::max(1, static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(time).count()));
}

}  // namespace

void watch_for_silent_peer(boost::asio::ip::tcp::socket& socket, std::chrono::milliseconds limit) {
    const int fd = socket.native_handle();
    // Idle for two fifths of the limit, then three probes a fifth apart: the
    // last one goes unanswered as the limit ends (10 + 3 × 5 = 25 seconds).
    static_assert(silent_peer_limit * 2 / 5 + unanswered_probes * (silent_peer_limit / 5) == silent_peer_limit);
    set_option(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    set_option(fd, IPPROTO_TCP, TCP_KEEPIDLE, whole_seconds(limit * 2 / 5));
    set_option(fd, IPPROTO_TCP, TCP_KEEPINTVL, whole_seconds(limit / 5));
    set_option(fd, IPPROTO_TCP, TCP_KEEPCNT, unanswered_probes);
    // Also ends keepalive probing at the same limit, and covers the time sent
    // data may stay unacknowledged, where keepalive does not probe at all.
    set_option(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, static_cast<int>(limit.count()));
}

}  // namespace tv::feed
