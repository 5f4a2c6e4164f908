#include "feed/connect/feed_keepalive.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>

namespace tv::feed {

namespace {

// Time from the last packet heard to the failed read, with room to spare
// below the 30 seconds promised.
constexpr std::chrono::seconds silent_peer_limit{25};
constexpr int probe_after_idle_seconds = 10;
constexpr int probe_interval_seconds = 5;
constexpr int unanswered_probes = 3;
static_assert(probe_after_idle_seconds + probe_interval_seconds * unanswered_probes <= silent_peer_limit.count());

void set_option(int fd, int level, int name, int value) { (void)setsockopt(fd, level, name, &value, sizeof value); }

}  // namespace

void watch_for_silent_peer(boost::asio::ip::tcp::socket& socket) {
    const int fd = socket.native_handle();
    set_option(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    set_option(fd, IPPROTO_TCP, TCP_KEEPIDLE, probe_after_idle_seconds);
    set_option(fd, IPPROTO_TCP, TCP_KEEPINTVL, probe_interval_seconds);
    set_option(fd, IPPROTO_TCP, TCP_KEEPCNT, unanswered_probes);
    // Also ends keepalive probing at the same limit, and covers the time sent
    // data may stay unacknowledged, where keepalive does not probe at all.
    set_option(fd, IPPROTO_TCP, TCP_USER_TIMEOUT,
               static_cast<int>(std::chrono::milliseconds(silent_peer_limit).count()));
}

}  // namespace tv::feed
