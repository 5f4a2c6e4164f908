/*
 * Resolves a host and port to TCP endpoints: system_lookup wraps the blocking getaddrinfo, and
 * resolve_detached runs any such lookup on a detached thread while the coroutine waits on an
 * eventfd. The thread stores its answer in a shared LookupOutcome under its mutex, then writes the
 * eventfd. The coroutine takes the answer once the descriptor turns readable.
 */
#include "feed/connect/feed_resolve.hpp"

#include <netdb.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "feed/connect/opening_deadline.hpp"

namespace tv::feed {

using boost::asio::ip::tcp;

LookupAnswer system_lookup(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV matches the port being passed as decimal text, so no service-name lookup is
    // made.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (const int failed = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list); failed != 0) {
        LookupAnswer answer;
        // EAI_SYSTEM puts the cause in errno; every other code has its own gai_strerror text.
        answer.failure = failed == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(failed);
        return answer;
    }

    std::vector<tcp::endpoint> endpoints;
    for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
        tcp::endpoint endpoint;
        // The raw sockaddr bytes are copied, and the endpoint is sized to them, so both IPv4 and
        // IPv6 fit.
        std::memcpy(endpoint.data(), entry->ai_addr, entry->ai_addrlen);
        endpoint.resize(entry->ai_addrlen);
        endpoints.push_back(endpoint);
    }
    freeaddrinfo(list);
    LookupAnswer answer(std::move(endpoints));
    if (answer.endpoints.empty()) answer.failure = "no IPv4 or IPv6 address";
    return answer;
}

namespace {

// Shared by the waiting coroutine and the lookup thread; whichever ends last frees it.
struct LookupOutcome {
    std::mutex mutex;
    LookupAnswer answer;
};

}  // namespace

boost::asio::awaitable<LookupAnswer> resolve_detached(std::string host, std::uint16_t port, LookupFunction lookup,
                                                      OpeningDeadline* deadline) {
    // The thread signals through an eventfd it holds its own descriptor of,
    // so it never touches the io_context, which may be gone by then.
    int wait_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without an eventfd or its duplicate, the lookup is given up before any thread starts: no
    // address, and no failure words.
    if (wait_fd < 0) co_return LookupAnswer{};
    boost::asio::posix::stream_descriptor ready(co_await boost::asio::this_coro::executor, wait_fd);
    int signal_fd = dup(wait_fd);
    if (signal_fd < 0) co_return LookupAnswer{};

    auto outcome = std::make_shared<LookupOutcome>();
    try {
        // The thread owns a share of the outcome and its own descriptor, so it never depends on
        // the coroutine's frame or on `ready` still existing.
        std::thread([outcome, signal_fd, host = std::move(host), port, lookup = std::move(lookup)] {
            LookupAnswer answer = lookup(host, port);
            {
                std::lock_guard lock(outcome->mutex);
                outcome->answer = std::move(answer);
            }
            std::uint64_t one = 1;
            [[maybe_unused]] ssize_t written = write(signal_fd, &one, sizeof one);
            close(signal_fd);
        }).detach();
    } catch (const std::system_error&) {
        // std::thread throws std::system_error when it cannot start; the duplicate the thread
        // would have closed is closed here.
        close(signal_fd);
        co_return LookupAnswer{};
    }

    boost::system::error_code error;
    if (deadline) {
        deadline->guard([&ready] {
            boost::system::error_code ignored;
            ready.cancel(ignored);
        });
    }
    co_await ready.async_wait(boost::asio::posix::descriptor_base::wait_read,
                              boost::asio::redirect_error(boost::asio::use_awaitable, error));
    if (deadline) {
        // The guard is cleared before `ready` leaves scope. A passed deadline yields no address,
        // even if the thread has already answered.
        deadline->guard({});
        if (deadline->passed()) co_return LookupAnswer{};
    }
    std::lock_guard lock(outcome->mutex);
    co_return std::move(outcome->answer);
}

}  // namespace tv::feed
