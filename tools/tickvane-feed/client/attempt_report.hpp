#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include "feed/connect/feed_observer.hpp"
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
class AttemptReport : public feed::FeedObserver {
public:
    using Print = std::function<void(const std::string& line)>;

    // `print` receives each passed step's line; it may be empty.
    AttemptReport(feed::FeedTarget target, Print print);

    void resolved(const std::vector<boost::asio::ip::tcp::endpoint>& endpoints) override;
    void connected(const boost::asio::ip::tcp::endpoint& endpoint) override;
    void tls_finished(SSL* ssl, const boost::system::error_code& error) override;
    void handshake_finished(const feed::HandshakeAnswer& answer, const boost::system::error_code& error) override;

    bool opened() const { return opened_; }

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
    bool connected_ = false;
    bool tls_finished_ = false;
    std::string tls_failure_;  // worded while the TLS objects still exist
    std::string handshake_failure_;
    bool opened_ = false;
};

// How an open connection ended, with nothing lost ("the server closed the
// connection") or with an error that ended it early.
struct ConnectionEnd {
    std::string line;
    bool clean = false;
};
ConnectionEnd connection_end(const boost::system::error_code& error);

}  // namespace tv::feed_tool
