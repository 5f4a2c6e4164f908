/*
 * Runs a small WebSocket server for tests on its own io_context thread while the test thread
 * drives it through blocking calls. Accepts arrive asynchronously, optionally complete a TLS
 * handshake and record the SNI name, and are then queued for accept; the Server owns every
 * Connection in connections_, so returned pointers stay valid until it is destroyed. Each blocking
 * Connection call spawns a coroutine on the server thread and waits on its future through bounded,
 * which closes the socket on timeout so the coroutine ends. Bytes read but not yet consumed stay
 * in inbox_, so a request head and the frames after it can arrive in one read.
 */
#include "ws_test_server.hpp"

#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/write.hpp>

namespace asio = boost::asio;

namespace tv::test_support {

using asio::ip::tcp;
using boost::system::error_code;

namespace ws_test {

// Builds the Sec-WebSocket-Accept value: the client key with the WebSocket handshake's fixed GUID
// appended, hashed with SHA-1, then base64-encoded; the 20-byte digest becomes 28 characters, well
// within the 64-byte buffer.
std::string accept_key_for(std::string_view client_key) {
    std::string input(client_key);
    input += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    EVP_Digest(input.data(), input.size(), digest, &digest_size, EVP_sha1(), nullptr);
    unsigned char encoded[64];
    int encoded_size = EVP_EncodeBlock(encoded, digest, static_cast<int>(digest_size));
    return std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(encoded_size));
}

// Matches header names case-insensitively by lowering both sides, starting after the first CRLF so
// the request line is never matched; only spaces right after the colon are stripped, and a missing
// header gives nullopt.
std::optional<std::string> header_value(std::string_view head, std::string_view name) {
    auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::string wanted = lower(name) + ":";
    std::size_t at = head.find("\r\n");
    while (at != std::string_view::npos && at + 2 < head.size()) {
        std::size_t start = at + 2;
        std::size_t end = head.find("\r\n", start);
        std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
        if (lower(line.substr(0, wanted.size())) == wanted) {
            std::string_view value = line.substr(wanted.size());
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            return std::string(value);
        }
        at = end;
    }
    return std::nullopt;
}

std::string frame_header(unsigned opcode, std::uint64_t length, bool fin) {
    std::string header;
    // First byte: FIN in the top bit and the opcode in the low four bits; the mask bit is never
    // set, so these frames go out unmasked.
    header += static_cast<char>((fin ? 0x80 : 0x00) | (opcode & 0x0f));
    // Lengths up to 125 fit in the second byte; 126 announces a 16-bit length and 127 a 64-bit
    // one, both big-endian, so 300 becomes 126, 0x01, 0x2c.
    if (length < 126) {
        header += static_cast<char>(length);
    } else if (length <= 0xffff) {
        header += static_cast<char>(126);
        header += static_cast<char>(length >> 8);
        header += static_cast<char>(length & 0xff);
    } else {
        header += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) header += static_cast<char>((length >> shift) & 0xff);
    }
    return header;
}

std::string frame_bytes(unsigned opcode, std::string_view payload, bool fin) {
    return frame_header(opcode, payload.size(), fin) + std::string(payload);
}

// The socket, and TLS over it for a TLS server.
struct Connection::Io {
    explicit Io(tcp::socket s) : socket(std::move(s)) {}

    asio::awaitable<std::size_t> read_some(asio::mutable_buffer buffer, error_code& error) {
        auto token = asio::redirect_error(asio::use_awaitable, error);
        // Once a TLS stream is set up every read and write goes through it; the plain socket is
        // used directly only without TLS.
        if (tls) co_return co_await tls->async_read_some(buffer, token);
        co_return co_await socket.async_read_some(buffer, token);
    }

    asio::awaitable<void> write_all(asio::const_buffer buffer, error_code& error) {
        auto token = asio::redirect_error(asio::use_awaitable, error);
        if (tls) {
            co_await asio::async_write(*tls, buffer, token);
        } else {
            co_await asio::async_write(socket, buffer, token);
        }
    }

    // Errors are ignored so closing twice or after the peer left does not throw; closing makes
    // pending reads and writes finish with an error.
    void close() {
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    tcp::socket socket;
    // Built over a reference to socket, so closing socket also ends the TLS stream's pending
    // operations.
    std::optional<asio::ssl::stream<tcp::socket&>> tls;
};

namespace {

// Runs one coroutine on the server's thread and waits for it at most
// `timeout`; past that the connection is closed, which ends the coroutine.
template <class T>
std::optional<T> bounded(asio::io_context& context, std::chrono::milliseconds timeout, asio::awaitable<T> op,
                         Connection::Io& io) {
    // use_future lets the test thread block on the result while op runs on the server thread.
    std::future<T> result = asio::co_spawn(context, std::move(op), asio::use_future);
    if (result.wait_for(timeout) == std::future_status::ready) return result.get();
    // The close runs on the server thread, where the socket's operations run; the pending read or
    // write then fails and the coroutine returns, so the following wait ends.
    asio::post(context, [&io] { io.close(); });
    result.wait();
    return std::nullopt;
}

}  // namespace

Connection::Connection(Server& server, tcp::socket socket)
    : server_(server), io_(std::make_unique<Io>(std::move(socket))), accepted_at_(Clock::now()) {}

Connection::~Connection() = default;

std::optional<std::string> Connection::read_request() {
    // Coroutine lambdas here capture nothing: a frame keeps its parameters, not
    // the lambda object.
    auto op = [](Io& io, std::string& inbox) -> asio::awaitable<std::optional<std::string>> {
        for (;;) {
            std::size_t end = inbox.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::string head = inbox.substr(0, end + 4);
                inbox.erase(0, end + 4);
                co_return head;
            }
            char chunk[4096];
            error_code error;
            std::size_t size = co_await io.read_some(asio::buffer(chunk), error);
            if (error) co_return std::nullopt;
            inbox.append(chunk, size);
        }
    };
    auto result = bounded(server_.context_, timeout, op(*io_, inbox_), *io_);
    // result is empty on timeout and holds nullopt on a read error; only a complete head is stored
    // in request_.
    if (result && *result) request_ = **result;
    return result ? *result : std::nullopt;
}

bool Connection::accept_handshake() {
    auto request = read_request();
    if (!request) return false;
    auto key = header_value(*request, "Sec-WebSocket-Key");
    if (!key) return false;
    // Answers 101 whenever Sec-WebSocket-Key is present; no other request header is checked.
    return send_raw(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        accept_key_for(*key) + "\r\n\r\n");
}

bool Connection::send_raw(std::string_view bytes) {
    // data is taken by value so the coroutine frame owns the bytes while the write runs.
    auto op = [](Io& io, std::string data) -> asio::awaitable<bool> {
        error_code error;
        co_await io.write_all(asio::buffer(data), error);
        co_return !error;
    };
    return bounded(server_.context_, timeout, op(*io_, std::string(bytes)), *io_).value_or(false);
}

bool Connection::send_close(std::uint16_t code, std::string_view reason) {
    std::string payload;
    // The close payload is the status code big-endian, then the reason; 1000 gives 0x03 0xe8.
    payload += static_cast<char>(code >> 8);
    payload += static_cast<char>(code & 0xff);
    payload += reason;
    return send_frame(op_close, payload);
}

std::optional<Frame> Connection::read_frame() {
    // Fills the inbox up to `size` bytes; false at the end of the stream.
    auto fill = [](Io& io, std::string& inbox, std::size_t size) -> asio::awaitable<bool> {
        while (inbox.size() < size) {
            char chunk[4096];
            error_code error;
            std::size_t got = co_await io.read_some(asio::buffer(chunk), error);
            if (error) co_return false;
            inbox.append(chunk, got);
        }
        co_return true;
    };
    // Parses one frame, waiting until its header, extended length, mask key and payload are all
    // buffered; a masked 5-byte text frame arrives as 0x81 0x85, four key bytes, then the payload,
    // 11 bytes in all.
    auto op = [](Io& io, std::string& inbox_, decltype(fill) fill) -> asio::awaitable<std::optional<Frame>> {
        auto byte = [&inbox_](std::size_t i) { return static_cast<unsigned char>(inbox_[i]); };
        if (!co_await fill(io, inbox_, 2)) co_return std::nullopt;
        Frame frame;
        frame.fin = (byte(0) & 0x80) != 0;
        frame.opcode = byte(0) & 0x0f;
        frame.masked = (byte(1) & 0x80) != 0;
        std::uint64_t length = byte(1) & 0x7f;
        std::size_t header = 2;
        // 126 means the length follows in 2 bytes and 127 in 8; the loop reads them big-endian.
        std::size_t extra = length == 126 ? 2 : length == 127 ? 8 : 0;
        if (!co_await fill(io, inbox_, header + extra)) co_return std::nullopt;
        if (extra > 0) {
            length = 0;
            for (std::size_t i = 0; i < extra; ++i) length = (length << 8) | byte(header + i);
            header += extra;
        }
        // Lengths over 1 << 24 bytes end the read with nullopt instead of being buffered.
        if (length > (1u << 24)) co_return std::nullopt;
        std::size_t mask_at = header;
        if (frame.masked) header += 4;
        if (!co_await fill(io, inbox_, header + length)) co_return std::nullopt;
        frame.payload = inbox_.substr(header, length);
        if (frame.masked) {
            for (std::size_t i = 0; i < frame.payload.size(); ++i) {
                // The 4-byte key repeats over the payload: byte i is XORed with key byte i % 4.
                frame.payload[i] = static_cast<char>(frame.payload[i] ^ inbox_[mask_at + i % 4]);
            }
        }
        // Removes only this frame's bytes, so a following frame already read stays buffered.
        inbox_.erase(0, header + length);
        co_return frame;
    };
    auto result = bounded(server_.context_, timeout, op(*io_, inbox_, fill), *io_);
    return result ? *result : std::nullopt;
}

bool Connection::wait_closed() {
    // Reads and discards until an error, so the peer ending the stream counts as closed; a timeout
    // gives false.
    auto op = [](Io& io) -> asio::awaitable<bool> {
        for (;;) {
            char chunk[4096];
            error_code error;
            co_await io.read_some(asio::buffer(chunk), error);
            if (error) co_return true;
        }
    };
    return bounded(server_.context_, timeout, op(*io_), *io_).value_or(false);
}

void Connection::flood(std::string chunk) {
    // Writes the chunk again and again in the background, adding each sent size to flooded_; the
    // call returns at once, and the loop ends only when a write fails.
    auto op = [](Io& io, std::atomic<std::uint64_t>& flooded, std::string data) -> asio::awaitable<void> {
        for (;;) {
            error_code error;
            co_await io.write_all(asio::buffer(data), error);
            if (error) co_return;
            flooded += data.size();
        }
    };
    asio::co_spawn(server_.context_, op(*io_, flooded_, std::move(chunk)), asio::detached);
}

void Connection::close() {
    std::promise<void> done;
    // Posting to the server thread keeps the close off the test thread; done lives on this stack
    // frame, so the call waits for it before returning.
    asio::post(server_.context_, [this, &done] {
        io_->close();
        done.set_value();
    });
    done.get_future().wait();
}

Server::Server(ServerOptions options) : options_(std::move(options)), acceptor_(context_) {
    if (options_.tls) {
        tls_context_.emplace(asio::ssl::context::tls_server);
        tls_context_->use_certificate_chain(asio::buffer(options_.tls->certificate_pem));
        tls_context_->use_private_key(asio::buffer(options_.tls->private_key_pem), asio::ssl::context::pem);
        // tls_before_1_2 limits the server to TLS 1.0 and 1.1 and lowers the security level to 0
        // so those versions and their ciphers are allowed.
        if (options_.tls_before_1_2) {
            SSL_CTX* native = tls_context_->native_handle();
            SSL_CTX_set_security_level(native, 0);
            SSL_CTX_set_cipher_list(native, "DEFAULT:@SECLEVEL=0");
            SSL_CTX_set_min_proto_version(native, TLS1_VERSION);
            SSL_CTX_set_max_proto_version(native, TLS1_1_VERSION);
        }
    }
    tcp::endpoint endpoint(asio::ip::make_address(options_.address), options_.port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    // Binding here, before the thread starts, lets port_ hold the actual port; when the given port
    // is 0 the system picks one, and url reports it.
    port_ = acceptor_.local_endpoint().port();
    // Without listening the socket stays bound but not listening, so the port is held while
    // connection attempts are refused.
    if (options_.listening) {
        acceptor_.listen();
        start_accepting();
    }
    thread_ = std::thread([this] {
        // The work guard keeps run() from returning while nothing is queued, so the thread lasts
        // until stop().
        auto work = asio::make_work_guard(context_);
        context_.run();
    });
}

Server::~Server() {
    // Closing the acceptor and every socket on the server thread makes their pending handlers
    // finish with errors.
    asio::post(context_, [this] {
        error_code ignored;
        acceptor_.close(ignored);
        for (auto& connection : connections_) connection->io_->close();
    });
    // Give aborted operations a moment to unwind, then stop whatever is left.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // stop() ends run() despite the work guard and any detached flood coroutine, so join returns.
    context_.stop();
    thread_.join();
}

std::string Server::url(std::string_view path, std::string_view host) const {
    std::string text = options_.tls ? "wss://" : "ws://";
    if (!host.empty()) {
        text += host;
    } else if (options_.address.find(':') != std::string::npos) {
        text += "[" + options_.address + "]";
    } else {
        text += options_.address;
    }
    text += ":" + std::to_string(port_);
    text += path;
    return text;
}

void Server::start_accepting() {
    // Each completion re-arms the accept, so connections are taken one after another; an error,
    // such as the acceptor being closed, ends the chain until start_accepting runs again.
    acceptor_.async_accept([this](error_code error, tcp::socket socket) {
        if (error) return;
        auto owned = std::make_unique<Connection>(*this, std::move(socket));
        Connection* connection = owned.get();
        {
            std::lock_guard lock(mutex_);
            // Taken under the mutex because accept and accepted_count read this state from the
            // test thread.
            connections_.push_back(std::move(owned));
        }
        auto arrive = [this, connection] {
            std::lock_guard lock(mutex_);
            waiting_.push_back(connection);
            arrived_.notify_all();
        };
        if (!tls_context_) {
            arrive();
        } else {
            // A failed TLS handshake still queues the connection, with tls_ok_ false, so a test
            // can check the failure; sni_ is set only when the client sent a server name.
            connection->io_->tls.emplace(connection->io_->socket, *tls_context_);
            connection->io_->tls->async_handshake(
                asio::ssl::stream_base::server, [connection, arrive](error_code handshake_error) {
                    connection->tls_ok_ = !handshake_error;
                    SSL* ssl = connection->io_->tls->native_handle();
                    if (const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name)) connection->sni_ = name;
                    arrive();
                });
        }
        start_accepting();
    });
}

Connection* Server::accept(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Waits up to timeout for a queued connection and returns nullptr if none comes; connections
    // come out in arrival order and the Server keeps ownership.
    if (!arrived_.wait_for(lock, timeout, [this] { return !waiting_.empty(); })) return nullptr;
    Connection* connection = waiting_.front();
    waiting_.pop_front();
    return connection;
}

std::size_t Server::accepted_count() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

void Server::stop_listening() {
    std::promise<void> done;
    asio::post(context_, [this, &done] {
        error_code ignored;
        acceptor_.close(ignored);
        done.set_value();
    });
    done.get_future().wait();
}

// Listens on the already bound socket and starts the accept chain on the server thread, returning
// once that is done.
void Server::start_listening() {
    std::promise<void> done;
    asio::post(context_, [this, &done] {
        acceptor_.listen();
        start_accepting();
        done.set_value();
    });
    done.get_future().wait();
}

// Returns nullptr when ::1 cannot be bound, so a test can skip where IPv6 loopback is unavailable.
std::unique_ptr<Server> ipv6_loopback_server() {
    try {
        return std::make_unique<Server>(ServerOptions{.address = "::1"});
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace ws_test

}  // namespace tv::test_support
