#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include "feed/connect/feed_sink.hpp"
#include "feed/connect/feed_url.hpp"

namespace tv::feed_tool {

// Where a URL leads, or why it leads nowhere, as the client reads it.
struct UrlStep {
    std::optional<feed::FeedTarget> target;
    std::string line;  // "url: ..." either way
};
UrlStep url_step(std::string_view url);

// Follows one connection attempt along the client's own path and puts it in
// plain words: a line for each step as it passes, and why the attempt stopped,
// with a hint where one helps.
class AttemptReport : public feed::FeedSink {
public:
    using Print = std::function<void(const std::string& line)>;

    // `print` receives each passed step's line; it may be empty.
    AttemptReport(feed::FeedTarget target, Print print);

    void lookup_failed(std::string_view reason) override { lookup_failure_ = reason; }
    void resolved(const std::vector<boost::asio::ip::tcp::endpoint>& endpoints) override;
    void connected(const boost::asio::ip::tcp::endpoint& endpoint) override;
    void tls_finished(SSL* ssl, const boost::system::error_code& error) override;
    void handshake_finished(const feed::HandshakeAnswer& answer, const boost::system::error_code& error) override;

    // Keeps how the open connection ended, its close reason copied out of the connection.
    void ended(const feed::ConnectionEnding& ending) override;

    bool opened() const { return opened_; }
    const feed::ConnectionEnding& ending() const { return ending_; }

    // The step under way until the WebSocket opens: "resolve", "tcp", "tls"
    // or "handshake".
    std::string_view step() const;
    // What was awaited in that step, worded for "no answer ... within 10 s"
    // and "interrupted while ...": "to the handshake".
    std::string stalled(std::chrono::seconds limit) const;
    std::string interrupted() const;

    // Why an attempt that did not open the WebSocket failed, as the step's
    // line: "tls: certificate verify failed: ... (a private CA? set SSL_CERT_FILE)".
    std::string failure(const boost::system::error_code& error) const;

    const feed::FeedTarget& target() const { return target_; }

private:
    void print(const std::string& line) const {
        if (print_) print_(line);
    }

    feed::FeedTarget target_;
    Print print_;
    std::vector<boost::asio::ip::tcp::endpoint> endpoints_;
    bool resolved_ = false;
    std::string lookup_failure_;
    bool connected_ = false;
    boost::asio::ip::tcp::endpoint endpoint_;  // the one connected to
    bool tls_finished_ = false;
    std::string tls_failure_;  // worded while the TLS objects still exist
    std::string handshake_failure_;
    bool opened_ = false;
    feed::ConnectionEnding ending_;
    std::string close_reason_;  // what ending_.reason views
};

// A failure as an error message: what the server said, line by line, then
// "Error: " and why the attempt failed.
std::string error_text(const std::string& failure);

// How an open connection ended, in words: "the server closed the connection
// with code 1011, reason \"db down\"". `normal` only for a close frame with
// code 1000, the one end a client takes as meant.
struct ConnectionEnd {
    std::string line;
    bool normal = false;
};
ConnectionEnd connection_end(const boost::system::error_code& error, const feed::ConnectionEnding& ending);

}  // namespace tv::feed_tool
