#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "tls_test_certs.hpp"

namespace tv::test_support {

// A scriptable WebSocket server for tests, written from the RFC with plain
// sockets so it can misbehave on purpose: the test drives every connection
// step by step, sees the client's bytes exactly as sent, and can send well
// formed frames, bare frame headers or any raw bytes. Every blocking call is
// bounded by the connection's timeout and reports failure instead of hanging.

namespace ws_test {

constexpr unsigned op_continuation = 0x0, op_text = 0x1, op_binary = 0x2, op_close = 0x8, op_ping = 0x9, op_pong = 0xa;

// One frame as the client sent it, payload unmasked.
struct Frame {
    bool fin = true;
    bool masked = false;
    unsigned opcode = 0;
    std::string payload;
};

// The Sec-WebSocket-Accept value for a client key.
std::string accept_key_for(std::string_view client_key);

// The value of header `name` (case-insensitive) in a raw HTTP head, or nothing.
std::optional<std::string> header_value(std::string_view head, std::string_view name);

// A server-to-client frame: unmasked, with the shortest length form.
std::string frame_bytes(unsigned opcode, std::string_view payload, bool fin = true);
// Only the header of such a frame, announcing `length` payload bytes.
std::string frame_header(unsigned opcode, std::uint64_t length, bool fin = true);

class Server;

// One accepted TCP connection (TLS already negotiated for a TLS server). Owned
// by its server; do not keep it past the server's life.
class Connection {
public:
    using Clock = std::chrono::steady_clock;

    Connection(Server& server, boost::asio::ip::tcp::socket socket);
    ~Connection();

    Clock::time_point accepted_at() const { return accepted_at_; }
    bool tls_ok() const { return tls_ok_; }
    // The server name the client sent during the TLS handshake; empty without one.
    const std::string& sni() const { return sni_; }

    // Reads the opening request up to and including its blank line and keeps it.
    std::optional<std::string> read_request();
    const std::string& request() const { return request_; }

    // Reads the request and answers 101 with the right accept key.
    bool accept_handshake();

    bool send_raw(std::string_view bytes);
    bool send_frame(unsigned opcode, std::string_view payload, bool fin = true) {
        return send_raw(frame_bytes(opcode, payload, fin));
    }
    bool send_text(std::string_view text) { return send_frame(op_text, text); }
    bool send_binary(std::string_view bytes) { return send_frame(op_binary, bytes); }
    bool send_ping(std::string_view payload) { return send_frame(op_ping, payload); }
    bool send_close(std::uint16_t code, std::string_view reason);

    // The client's next frame; nothing on timeout, end of stream or a bad frame.
    std::optional<Frame> read_frame();

    // Waits until the client closes or resets the connection, discarding what
    // it sends. False when it is still open after the timeout.
    bool wait_closed();

    // Writes `chunk` again and again in the background until the client goes.
    void flood(std::string chunk);
    std::uint64_t flooded_bytes() const { return flooded_.load(); }

    // Drops the connection without any closing handshake.
    void close();

    std::chrono::milliseconds timeout{5000};

    struct Io;  // the socket, and TLS over it

private:
    friend class Server;

    Server& server_;
    std::unique_ptr<Io> io_;
    Clock::time_point accepted_at_;
    bool tls_ok_ = false;
    std::string sni_;
    std::string inbox_;  // bytes read but not yet consumed
    std::string request_;
    std::atomic<std::uint64_t> flooded_{0};
};

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;          // 0: an ephemeral port
    std::optional<TlsIdentity> tls;  // serve TLS with this certificate
    bool tls_before_1_2 = false;     // offer only TLS 1.0 and 1.1
    // false: the port is bound, so no one else can take it, but refuses
    // connections until start_listening().
    bool listening = true;
};

class Server {
public:
    explicit Server(ServerOptions options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t port() const { return port_; }
    // "ws://127.0.0.1:PORT" + path, or "wss://HOST:PORT" + path.
    std::string url(std::string_view path = "/ws", std::string_view host = "") const;

    // The next connection the client opened (after its TLS handshake, which
    // may have failed: see tls_ok()); null when none came within `timeout`.
    Connection* accept(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    // Connections accepted so far, taken or not.
    std::size_t accepted_count() const;

    boost::asio::io_context& context() { return context_; }

    // Stops listening; the port refuses connections from now on.
    void stop_listening();
    // Starts listening on the port bound at construction (listening = false).
    void start_listening();

private:
    friend class Connection;
    void start_accepting();

    boost::asio::io_context context_;
    ServerOptions options_;
    std::optional<boost::asio::ssl::context> tls_context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::deque<Connection*> waiting_;

    std::thread thread_;
};

// A server on the IPv6 loopback address, or null on a machine without one.
std::unique_ptr<Server> ipv6_loopback_server();

}  // namespace ws_test

}  // namespace tv::test_support
