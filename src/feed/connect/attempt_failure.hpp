#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/system/error_code.hpp>

#include "feed/connect/feed_sink.hpp"

namespace tv::feed {

// Why a connection attempt failed or a connection ended, in a few plain words
// ("connection refused", "certificate expired", "HTTP 404"): what the status
// line shows, and the core of what the feed tool says about an attempt.

// A URL that names no target: `port "abc" is not a number`.
std::string url_failure_words(std::string_view url);
// The resolver found no address: "host not found".
std::string lookup_failure_words(std::string_view resolver_words);
// A failed connect, read or write: "connection refused", "timed out".
std::string network_failure_words(const boost::system::error_code& error);
// A WebSocket protocol error, which the client meets when the server broke
// the protocol and then closes the connection itself: "server sent a masked
// frame", "protocol error" for one not known here; none for any other error.
std::optional<std::string> protocol_failure_words(const boost::system::error_code& error);
// An error as its library names it, for tools that show it: "boost.beast.websocket 23".
std::string error_code_text(const boost::system::error_code& error);
// A certificate that did not verify, from OpenSSL's verification result:
// "certificate expired", "certificate for another name", "certificate not trusted".
std::string certificate_failure_words(long verify_result);
// A failed TLS handshake on `ssl`.
std::string tls_failure_words(SSL* ssl, const boost::system::error_code& error);
// A failed WebSocket opening handshake: "HTTP 404".
std::string handshake_failure_words(const HandshakeAnswer& answer, const boost::system::error_code& error);
// How an open connection ended: `closed by the server 1008 "policy"`.
std::string connection_end_words(const ConnectionEnding& ending, const boost::system::error_code& error);

// Follows one attempt and keeps the words for the step that failed, worded
// while what the step saw (the TLS objects, the close reason) still exists.
// Memory running out while wording leaves the words less precise.
class AttemptFailure : public FeedSink {
public:
    void lookup_failed(std::string_view reason) override;
    void tls_finished(SSL* ssl, const boost::system::error_code& error) override;
    void handshake_finished(const HandshakeAnswer& answer, const boost::system::error_code& error) override;
    bool needs_texts() const override { return false; }
    void ended(const ConnectionEnding& ending) override;

    // The words for an attempt on `url` that ended with `error`.
    std::string words(std::string_view url, const boost::system::error_code& error) const;

private:
    std::string words_;
    bool cut_message_ = false;
};

}  // namespace tv::feed
