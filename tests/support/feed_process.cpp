/*
 * Runs the feed binary as a child with its standard output and error, and optionally its input, on
 * pipes, and reads that output against deadlines into buffers that keep every byte read so far.
 * FeedServer starts the binary in serve mode and takes the port from its first line. FeedClient
 * reaches a port over TCP, optional TLS and WebSocket, running each asynchronous step to its end
 * on a private io_context. A FeedProcess that was never finished is killed when it is destroyed.
 */
#include "support/feed_process.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket/error.hpp>

#include "net/byte_stream.hpp"
#include "net/web_socket.hpp"
#include "support/program_run.hpp"

extern char** environ;

namespace tv::test_support {

using namespace std::chrono_literals;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Reads what is available from `fd` into `text`; false at end of file.
bool drain(int fd, std::string& text) {
    // One read at most per call; callers poll first, so the read does not block. A read error
    // counts as end of file.
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(got));
    return true;
}

// A deadline already past becomes a zero timeout, since a negative timeout would make poll wait
// forever.
int poll_for(int fd, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd entry{.fd = fd, .events = POLLIN};
    return ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
}

}  // namespace

// All pipe ends are close-on-exec, so the child keeps only the copies duplicated onto its standard
// streams; without `input`, in_ stays -1.
FeedProcess::FeedProcess(const std::vector<std::string>& args, bool input) {
    int out[2], err[2], in[2] = {-1, -1};
    check(::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0, "pipe");
    if (input) check(::pipe2(in, O_CLOEXEC) == 0, "pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<std::string> words{TICKVANE_FEED_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    // Whatever the spawn's result, the parent closes the child's ends, so out_ and err_ reach end
    // of file once the child's copies close.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (input) ::close(in[0]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    check(spawned == 0, "posix_spawn " TICKVANE_FEED_BINARY);
}

// Without an input pipe in_ is -1, so the first write fails and the call returns.
void FeedProcess::write_input(std::string_view bytes) {
    // A child that stopped reading is an error to see, not a signal that ends the test.
    ::signal(SIGPIPE, SIG_IGN);
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(in_, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;  // the child has gone
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

// Resetting to -1 makes later calls, the destructor's among them, do nothing.
void FeedProcess::close_input() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
}

FeedProcess::~FeedProcess() {
    close_input();
    if (!finished_) finish(SIGKILL, 5s);
    ::close(out_);
    ::close(err_);
}

// Nothing is consumed, so each call returns the same first line: "ready" from "ready\nmore".
std::string FeedProcess::first_line(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (out_text_.find('\n') == std::string::npos) {
        if (poll_for(out_, deadline) <= 0 || !drain(out_, out_text_)) return "";
    }
    return out_text_.substr(0, out_text_.find('\n'));
}

// `from` walks complete lines; with no newline after it, more is read and the scan resumes there.
// For "a\nbc\n" and start "b", "a" fails, `from` becomes 2, and "bc" is returned.
std::string FeedProcess::line_starting(std::string_view start, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (std::size_t from = 0;;) {
        const std::size_t end = out_text_.find('\n', from);
        if (end == std::string::npos) {
            if (poll_for(out_, deadline) <= 0 || !drain(out_, out_text_)) return "";
            continue;
        }
        const std::string line = out_text_.substr(from, end - from);
        if (line.starts_with(start)) return line;
        from = end + 1;
    }
}

// A deadline of now gives a zero timeout, so only bytes already in the pipe are read.
std::string FeedProcess::output() {
    while (poll_for(out_, Clock::now()) > 0 && drain(out_, out_text_)) {}
    return out_text_;
}

// Polls waitpid every 10 ms; a child still alive at the deadline is killed and reaped, and a child
// ended by a signal also gives -1. finished_ stops the destructor from killing again.
int FeedProcess::finish(int signal, std::chrono::milliseconds limit) {
    if (signal != 0) ::kill(pid_, signal);
    const auto deadline = Clock::now() + limit;
    int status = 0;
    pid_t waited = 0;
    while ((waited = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    if (waited == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        status = -1;
    }
    finished_ = true;
    return waited != 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FeedProcess::error_output() {
    while (poll_for(err_, Clock::now()) > 0 && drain(err_, err_text_)) {}
    return err_text_;
}

FeedServer::FeedServer(std::vector<std::string> args, std::uint16_t port)
    : process_([&] {
          args.insert(args.begin(), {"serve", "--listen", "127.0.0.1:" + std::to_string(port)});
          return args;
      }()) {
    const std::string line = process_.first_line();
    const std::string prefix = "listening on 127.0.0.1:";
    if (!line.starts_with(prefix)) {
        throw std::runtime_error("no listening line, got '" + line + "'; stderr: " + process_.error_output());
    }
    // Reading the port from the line is how an ephemeral port (0) is learned.
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
}

struct FeedClient::Impl {
    asio::io_context io;
    ssl::context tls{ssl::context::tls_client};
    std::optional<net::WebSocket> ws;
    beast::flat_buffer buffer;

    // Starts one operation with a time limit on the socket and runs it to its end.
    template <class Start>
    beast::error_code run(std::chrono::milliseconds limit, Start start) {
        std::optional<beast::error_code> result;
        ws->next_layer().expires_after(limit);
        start([&result](beast::error_code ec, auto&&...) { result = ec; });
        io.restart();
        io.run();
        return result.value_or(beast::error::timeout);
    }
};

// Without ca_pem there is no TLS context. With it, the certificate must chain to ca_pem and,
// through the stream's TLS handle, name IP 127.0.0.1. Connect, TLS handshake and WebSocket
// handshake run in that order, each within 10 s, and any failure throws.
FeedClient::FeedClient(std::uint16_t port, const std::string& ca_pem) : impl_(std::make_unique<Impl>()) {
    Impl& c = *impl_;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    if (!ca_pem.empty()) {
        c.tls.add_certificate_authority(asio::buffer(ca_pem));
        c.tls.set_verify_mode(ssl::verify_peer);
    }
    c.ws.emplace(tcp::socket(c.io), ca_pem.empty() ? nullptr : &c.tls);
    net::ByteStream& stream = c.ws->next_layer();
    if (SSL* tls = stream.tls_handle()) X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls), "127.0.0.1");
    auto ec = c.run(10s, [&](auto done) { stream.async_connect(endpoint, done); });
    check(!ec, "connect to the feed server");
    ec = c.run(10s, [&](auto done) { stream.async_handshake(beast::role_type::client, done); });
    check(!ec, "TLS handshake with the feed server");
    const std::string host = "127.0.0.1:" + std::to_string(port);
    ec = c.run(10s, [&](auto done) { c.ws->async_handshake(host, "/ws", done); });
    check(!ec, "WebSocket handshake with the feed server");
    // 67,108,864 bytes: the largest message a read accepts.
    c.ws->read_message_max(64 << 20);
}

FeedClient::~FeedClient() = default;

FeedClient::Read FeedClient::read(std::chrono::milliseconds limit) {
    Impl& c = *impl_;
    // Cleared so the result holds only this message.
    c.buffer.clear();
    const auto ec = c.run(limit, [&](auto done) { c.ws->async_read(c.buffer, done); });
    if (ec == beast::error::timeout) return {Read::timed_out, {}};
    if (ec == websocket::error::closed) {
        const auto code = c.ws->reason().code;
        return {Read::ended, "closed with code " + std::to_string(code)};
    }
    if (ec) return {Read::ended, ec.message()};
    return {Read::message, beast::buffers_to_string(c.buffer.data())};
}

}  // namespace tv::test_support
