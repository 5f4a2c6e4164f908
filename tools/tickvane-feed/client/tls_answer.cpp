#include "client/tls_answer.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <cerrno>
#include <memory>
#include <string>

namespace tv::feed_tool {

namespace {

// The bytes of a ClientHello as OpenSSL's client writes it, taken from a
// memory BIO: no socket is involved in making it.
std::string client_hello() {
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (!context) return {};
    const std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context.get()), SSL_free);
    if (!ssl) return {};
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl.get(), in, out);  // owned by ssl from here
    SSL_set_connect_state(ssl.get());
    (void)SSL_do_handshake(ssl.get());  // wants to read the answer, after writing the hello
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

// Waits for `events` on `fd` until `deadline`.
bool wait_for(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

}  // namespace

bool answers_tls(const boost::asio::ip::tcp::endpoint& endpoint, std::chrono::milliseconds limit) {
    const std::string hello = client_hello();
    if (hello.empty()) return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    struct Socket {
        int fd;
        ~Socket() {
            if (fd >= 0) ::close(fd);
        }
    } const socket{::socket(endpoint.protocol().family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    const int fd = socket.fd;
    if (fd < 0) return false;
    if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0 && errno != EINPROGRESS) {
        return false;
    }
    if (!wait_for(fd, POLLOUT, deadline)) return false;
    int failure = 0;
    socklen_t length = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0) return false;
    if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size())) return false;
    unsigned char head[2];
    std::size_t got = 0;
    while (got < sizeof head) {
        if (!wait_for(fd, POLLIN, deadline)) return false;
        const ssize_t read = ::recv(fd, head + got, sizeof head - got, 0);
        if (read < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (read <= 0) return false;
        got += static_cast<std::size_t>(read);
    }
    // A TLS record: a handshake or an alert, version 3.x.
    return (head[0] == 0x16 || head[0] == 0x15) && head[1] == 0x03;
}

}  // namespace tv::feed_tool
