/*
 * Turns the outcome of a feed connection attempt into a few plain words. The free functions each
 * word one stage: the URL, the name lookup, the socket, TLS, the WebSocket handshake, and the end
 * of an open connection. Errors they do not recognise fall back to network_failure_words.
 * AttemptFailure receives the stage events as a FeedSink and words a failure at once, while the
 * SSL object or close reason is still reachable, storing the result in words_. words() then
 * prefers URL errors, then those stored words, then a cut message, then the final error code.
 */
#include "feed/connect/attempt_failure.hpp"

#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <variant>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <boost/url/parse.hpp>

#include "base/utf8.hpp"
#include "feed/connect/feed_error.hpp"
#include "feed/connect/feed_url.hpp"
#include "feed/connect/frame_limiter.hpp"

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

namespace tv::feed {

using boost::system::error_code;

namespace {

// Text from the other end may be anything: it is shown with every control
// character (C0, DEL, C1) as "?", malformed UTF-8 as U+FFFD, and at most
// `limit` bytes of it.
std::string shown(std::string_view text, std::size_t limit) {
    std::string out;
    std::string_view kept = base::cut_utf8(text, limit);
    for (char32_t c : base::utf8_code_points_lossy(kept)) {
        base::append_utf8(out, c < 0x20 || (c >= 0x7f && c < 0xa0) ? U'?' : c);
    }
    // The ellipsis is added only when the cut dropped bytes, so text within the limit is shown
    // whole.
    if (kept.size() < text.size()) out += "…";
    return out;
}

std::string quoted(std::string_view text, std::size_t limit = 24) { return "\"" + shown(text, limit) + "\""; }

}  // namespace

std::string url_failure_words(std::string_view url) {
    auto read = read_feed_url(url);
    // When the reader accepts the URL there is no specific problem to name, so the general words
    // are used.
    if (std::holds_alternative<FeedTarget>(read)) return "unusable URL";
    switch (std::get<FeedUrlProblem>(read)) {
        case FeedUrlProblem::not_a_url: return "not a URL";
        case FeedUrlProblem::no_host: return "no host in the URL";
        case FeedUrlProblem::bad_port: {
            const std::string port = written_port(url);
            // A port of digits only must be out of range, such as "70000". Anything else,
            // including an empty port, is called not a number.
            const bool digits = !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
            return "port " + quoted(port) + (digits ? " is out of range" : " is not a number");
        }
        case FeedUrlProblem::bad_path: return "path does not start with /";
        case FeedUrlProblem::unknown_scheme: {
            auto parsed = boost::urls::parse_uri(url);
            // The scheme comes from a generic URI parse. A URL that does not parse at all shows as
            // an empty quoted scheme.
            return "scheme " + quoted(parsed ? std::string(parsed->scheme()) : std::string()) + " is not ws or wss";
        }
    }
    return "unusable URL";
}

std::string lookup_failure_words(std::string_view resolver_words) {
    // Only the resolver text for EAI_AGAIN, a temporary failure, is called a failed lookup; any
    // other text means the host was not found.
    if (resolver_words == gai_strerror(EAI_AGAIN)) return "name lookup failed";
    return "host not found";
}

std::optional<std::string> protocol_failure_words(const error_code& code) {
    using websocket::error;
    // Only errors in Beast's websocket category are protocol errors. Any other error gets nullopt,
    // so callers fall through to other wording.
    if (code.category() != make_error_code(error::closed).category()) return std::nullopt;
    // Checked before the table so that the words carry the limiter's size limit.
    if (code == error::message_too_big) return "message over " + FrameLimiter::max_message_words();
    struct Words {
        websocket::error error;
        const char* words;
    };
    // The faults a client can meet in what the server sends, RFC 6455 5.2 to 5.5 and 7.4.
    static constexpr Words faults[] = {
        {error::bad_masked_frame, "server sent a masked frame"},
        {error::bad_unmasked_frame, "peer sent an unmasked frame"},
        {error::bad_reserved_bits, "server set a reserved bit"},
        {error::bad_opcode, "server sent an unknown opcode"},
        {error::bad_data_frame, "server began a message inside another"},
        {error::bad_continuation, "server sent a continuation with no start"},
        {error::bad_control_fragment, "server split a control frame"},
        {error::bad_control_size, "server sent a control frame over 125 bytes"},
        {error::bad_size, "server sent a frame length in a longer form than needed"},
        {error::bad_frame_payload, "server sent text that is not UTF-8"},
        {error::bad_close_code, "server sent a close code not allowed"},
        {error::bad_close_size, "server sent a close frame of 1 byte"},
        {error::bad_close_payload, "server sent a close reason that is not UTF-8"},
        {error::buffer_overflow, "message over the read buffer"},
        {error::partial_deflate_block, "server sent a compressed frame"},
    };
    // A websocket error not in the table still gets the generic "protocol error".
    for (const Words& fault : faults) {
        if (code == fault.error) return fault.words;
    }
    return "protocol error";
}

std::string error_code_text(const error_code& error) {
    return std::string(error.category().name()) + " " + std::to_string(error.value());
}

std::string network_failure_words(const error_code& error) {
    if (error == asio::error::connection_refused) return "connection refused";
    if (error == asio::error::timed_out) return "timed out";
    if (error == asio::error::network_unreachable) return "network unreachable";
    if (error == asio::error::host_unreachable) return "host unreachable";
    // Reset, EOF, HTTP end of stream and broken pipe all mean the other end went away. They share
    // one wording, which handshake_failure_words tests for.
    if (error == asio::error::connection_reset || error == asio::error::eof ||
        error == boost::beast::http::error::end_of_stream || error == asio::error::broken_pipe) {
        return "connection dropped";
    }
    // The feed's own size limits are named before the protocol table is consulted.
    if (error == FeedError::message_too_big) return "message over " + FrameLimiter::max_message_words();
    if (error == FeedError::frame_too_big) return "frame over " + FrameLimiter::max_frame_words();
    if (std::optional<std::string> words = protocol_failure_words(error)) return *std::move(words);
    // Anything else shows the library's message, made printable and cut to 40 bytes.
    return shown(error.message(), 40);
}

std::string certificate_failure_words(long verify_result) {
    // Hostname and IP mismatches share one wording. Every other verification result is reported as
    // not trusted.
    switch (verify_result) {
        case X509_V_ERR_CERT_HAS_EXPIRED: return "certificate expired";
        case X509_V_ERR_CERT_NOT_YET_VALID: return "certificate not yet valid";
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH: return "certificate for another name";
        default: return "certificate not trusted";
    }
}

std::string tls_failure_words(SSL* ssl, const error_code& error) {
    // A peer closing mid-handshake shows up as truncation, EOF or reset. These are tested before
    // the category check, which would otherwise send EOF and reset to the generic network wording.
    if (error == asio::ssl::error::stream_truncated || error == asio::error::eof ||
        error == asio::error::connection_reset) {
        return "closed during TLS handshake";
    }
    if (error.category() != asio::error::get_ssl_category()) return network_failure_words(error);
    // The OpenSSL reason packed in the error value picks the words. A verify failure reads the
    // result from ssl, so this must run while that object still exists.
    switch (ERR_GET_REASON(static_cast<unsigned long>(error.value()))) {
        case SSL_R_CERTIFICATE_VERIFY_FAILED: return certificate_failure_words(SSL_get_verify_result(ssl));
        case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
        case SSL_R_UNSUPPORTED_PROTOCOL: return "TLS older than 1.2";
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_PACKET_LENGTH_TOO_LONG: return "no TLS on this port";
        default: return "TLS handshake failed";
    }
}

std::string handshake_failure_words(const HandshakeAnswer& answer, const error_code& error) {
    // A status of 0 means no HTTP status was read. Bytes that arrived are called not HTTP.
    // Otherwise the network words are used, with a dropped connection reworded as closed without
    // answering.
    if (answer.status == 0) {
        if (!answer.first_bytes.empty()) return "answer is not HTTP";
        const std::string words = network_failure_words(error);
        return words == "connection dropped" ? "closed without answering" : words;
    }
    // Beast reports upgrade_declined when the status is not 101, so the status is shown, as in
    // "HTTP 404". Any other error after a status means the answer was HTTP but not a valid
    // upgrade.
    if (error == websocket::error::upgrade_declined) return "HTTP " + std::to_string(answer.status);
    return "not a WebSocket answer";
}

std::string connection_end_words(const ConnectionEnding& ending, const error_code& error) {
    if (ending.close_frame) {
        // A code of 0 has no code to show. Otherwise the code follows, and any reason is quoted
        // and cut to 24 bytes.
        if (ending.code == 0) return "closed by the server";
        std::string words = "closed by the server " + std::to_string(ending.code);
        if (!ending.reason.empty()) words += " " + quoted(ending.reason);
        return words;
    }
    // A protocol error or a size limit ends the read mid-frame too: it is the cause.
    if (std::optional<std::string> words = protocol_failure_words(error)) return *std::move(words);
    // A cut caused by the feed's own size limits falls through, so network_failure_words names the
    // limit instead.
    if (ending.cut_message && error != FeedError::message_too_big && error != FeedError::frame_too_big) {
        return "connection cut mid-message";
    }
    return network_failure_words(error);
}

void AttemptFailure::lookup_failed(std::string_view reason) {
    try {
        // A thrown exception leaves the earlier words in place.
        words_ = lookup_failure_words(reason);
    } catch (...) {}
}

void AttemptFailure::tls_finished(SSL* ssl, const error_code& error) {
    try {
        // Only a failing step stores words; a success leaves any earlier words.
        if (error) words_ = tls_failure_words(ssl, error);
    } catch (...) {}
}

void AttemptFailure::handshake_finished(const HandshakeAnswer& answer, const error_code& error) {
    try {
        if (error) words_ = handshake_failure_words(answer, error);
    } catch (...) {}
}

void AttemptFailure::ended(const ConnectionEnding& ending) {
    // A close frame is worded now: the reason views the connection, which is
    // gone before the words are asked for. Any other end is worded from the error.
    try {
        // The error is empty because the close-frame path reads only the ending.
        if (ending.close_frame) words_ = connection_end_words(ending, {});
    } catch (...) {}
    // Kept even without a close frame, so words() can word the cut later with the final error.
    cut_message_ = ending.cut_message;
}

std::string AttemptFailure::words(std::string_view url, const error_code& error) const {
    // URL errors come first, since they arise before any stage runs.
    if (error == FeedError::bad_url) return url_failure_words(url);
    if (error == FeedError::unsupported_scheme) {
        // The URL is parsed again only to quote its scheme; a parse failure shows an empty quoted
        // scheme.
        auto target = parse_feed_url(url);
        return "scheme " + quoted(target ? target->scheme : std::string()) + " is not ws or wss";
    }
    if (!words_.empty()) return words_;
    // Rebuilds an ending with only cut_message set. connection_end_words then checks protocol
    // errors and size limits before calling it a cut.
    if (cut_message_) return connection_end_words(ConnectionEnding{.cut_message = true}, error);
    // no_address is worded like a failed lookup.
    if (error == FeedError::no_address) return "host not found";
    return network_failure_words(error);
}

}  // namespace tv::feed
