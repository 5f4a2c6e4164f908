/*
 * Turns one WebSocket connection attempt into plain-language lines, one per step (url, resolve,
 * tcp, tls, handshake), plus a final line explaining why it stopped. url_step reads the URL with
 * feed::read_feed_url and words either the target or the problem before any network step.
 * AttemptReport receives the sink callbacks in the client's order: lookup or resolve, then
 * connect, then TLS, then handshake. For each step it prints a line and records a flag or a
 * failure text. failure, stalled and interrupted then read those flags to name the step that
 * stopped. connection_end and error_text word how an opened connection ended and shape a failure
 * into an error message.
 */
#include "client/attempt_report.hpp"

#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <boost/url/parse.hpp>

#include <ctime>

#include "client/shown_text.hpp"
#include "client/tls_answer.hpp"
#include "feed/connect/attempt_failure.hpp"
#include "feed/connect/feed_error.hpp"
#include "feed/connect/frame_limiter.hpp"

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

namespace tv::feed_tool {

using asio::ip::tcp;
using boost::system::error_code;

namespace {

std::string endpoint_text(const tcp::endpoint& endpoint) {
    const auto address = endpoint.address();
    const std::string host = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return host + ":" + std::to_string(endpoint.port());
}

// Separates with ", "; an empty vector gives "", which callers place straight after "connect to "
// or "no answer from ".
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : ", ") + word;
    return out;
}

// Lowers ASCII letters only, without consulting a locale.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string scheme_problem(const std::string& scheme) {
    std::string line = "url: scheme " + scheme + " is not ws or wss";
    const std::string lowered = lower(scheme);
    if (lowered == "ws" || lowered == "wss") line += " (schemes are lowercase: " + lowered + "://)";
    if (lowered == "http" || lowered == "https") line += " (a WebSocket URL starts with ws:// or wss://)";
    return line;
}

// The names a certificate is for: its subjectAltName entries, else its common name.
std::string certificate_names(X509* certificate) {
    std::vector<std::string> names;
    // X509_get_ext_d2i decodes a new stack owned by this function, freed below; the loop condition
    // covers a certificate without the extension.
    auto* alt_names =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; alt_names != nullptr && i < sk_GENERAL_NAME_num(alt_names); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(alt_names, i);
        if (name->type == GEN_DNS) {
            const ASN1_STRING* dns = name->d.dNSName;
            // The DNS name is copied with its explicit length, because ASN1 string data need not
            // end in a NUL.
            names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(dns)), ASN1_STRING_length(dns));
        } else if (name->type == GEN_IPADD) {
            const ASN1_OCTET_STRING* ip = name->d.iPAddress;
            asio::ip::address address;
            // iPAddress holds raw address bytes: 4 for IPv4, 16 for IPv6. Entries of any other
            // length are skipped rather than shown.
            if (ip->length == 4) {
                asio::ip::address_v4::bytes_type bytes;
                std::copy_n(ip->data, 4, bytes.begin());
                address = asio::ip::address_v4(bytes);
            } else if (ip->length == 16) {
                asio::ip::address_v6::bytes_type bytes;
                std::copy_n(ip->data, 16, bytes.begin());
                address = asio::ip::address_v6(bytes);
            }
            if (ip->length == 4 || ip->length == 16) names.push_back(address.to_string());
        }
    }
    GENERAL_NAMES_free(alt_names);
    // The common name is used only when no DNS or IP entry gave a name; the 256-byte buffer bounds
    // what is copied.
    if (names.empty()) {
        char common_name[256] = "";
        X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, common_name, sizeof common_name);
        if (common_name[0] != '\0') names.emplace_back(common_name);
    }
    return names.empty() ? "no name" : joined(names);
}

// The server's certificate is kept only once verified; after a failed
// verification it is still first in the chain the server sent.
std::string peer_names(SSL* ssl) {
    // SSL_get1_peer_certificate takes a reference, hence X509_free. The chain below belongs to the
    // SSL object and is not freed.
    if (X509* certificate = SSL_get1_peer_certificate(ssl)) {
        std::string names = certificate_names(certificate);
        X509_free(certificate);
        return names;
    }
    STACK_OF(X509)* chain = SSL_get_peer_cert_chain(ssl);
    // Neither a kept certificate nor a chain: the hint says only that the server shows no name.
    if (chain == nullptr || sk_X509_num(chain) == 0) return "a name it does not show";
    return certificate_names(sk_X509_value(chain, 0));
}

// "2026-12-12 09:17 UTC"
std::string utc_text(const std::tm& time) {
    // The fixed format yields 20 characters, so 32 bytes always suffices.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &time);
    return text;
}

// When the certificate of the chain that is not valid now is valid: the first
// one outside its dates, counted from the server's own.
std::string validity_dates(SSL* ssl) {
    STACK_OF(X509)* chain = SSL_get_peer_cert_chain(ssl);
    const std::time_t now = std::time(nullptr);
    std::tm now_tm{};
    // The current time is broken down in UTC so all three dates in the line use one zone.
    gmtime_r(&now, &now_tm);
    for (int i = 0; chain != nullptr && i < sk_X509_num(chain); ++i) {
        X509* certificate = sk_X509_value(chain, i);
        const ASN1_TIME* from = X509_get0_notBefore(certificate);
        const ASN1_TIME* until = X509_get0_notAfter(certificate);
        // X509_cmp_time with a null time compares against now: notBefore in the past and notAfter
        // in the future means valid, so the certificate is skipped. Index 0 is the server's own
        // certificate.
        if (X509_cmp_time(from, nullptr) < 0 && X509_cmp_time(until, nullptr) > 0) continue;
        std::tm from_tm{}, until_tm{};
        // Dates that cannot be converted end the search, and the clock question is given instead.
        if (ASN1_TIME_to_tm(from, &from_tm) != 1 || ASN1_TIME_to_tm(until, &until_tm) != 1) break;
        const std::string whose =
            i == 0 ? "the server's certificate"
                   : "certificate " + std::to_string(i) + " of the chain (" + certificate_names(certificate) + ")";
        return " (" + whose + " is valid from " + utc_text(from_tm) + " to " + utc_text(until_tm) +
               "; this machine's clock says " + utc_text(now_tm) + ")";
    }
    // Reached when the chain is absent or every certificate is inside its dates.
    return " (is this machine's clock right?)";
}

// Maps the X509 verify result to a hint. Issuer and self-signed errors suggest a private CA, name
// mismatches show the names the certificate covers, and date errors show validity dates; any other
// result gets no hint.
std::string verify_hint(long result, SSL* ssl, const feed::FeedTarget& target) {
    switch (result) {
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN: return " (a private CA? set SSL_CERT_FILE)";
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return " (the certificate is for " + peer_names(ssl) + ", not " + target.host + ")";
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID: return validity_dates(ssl);
        default: return "";
    }
}

// The reason OpenSSL gives for an error of asio's SSL category.
std::string ssl_reason(const error_code& error) {
    // For asio's SSL category, value() carries OpenSSL's packed error code, so its reason string
    // is looked up; error.message() is the fallback when OpenSSL has none.
    const char* reason = ERR_reason_error_string(static_cast<unsigned long>(error.value()));
    return reason != nullptr ? reason : error.message();
}

std::string tls_failure_line(SSL* ssl, const error_code& error, const feed::FeedTarget& target) {
    const std::string plain_hint = " (does the server speak TLS on this port? for a plain one use ws://)";
    // Truncation, EOF or reset before the TLS handshake completes means the peer hung up
    // mid-handshake, which a plain-text server on the port commonly does.
    if (error == asio::ssl::error::stream_truncated || error == asio::error::eof ||
        error == asio::error::connection_reset) {
        return "tls: the server closed the connection during the TLS handshake" + plain_hint;
    }
    // Errors outside the SSL category, such as system errors, are worded by their own message.
    if (error.category() != asio::error::get_ssl_category()) return "tls: " + error.message();
    // ERR_GET_REASON extracts the reason field from the packed code, which is what the SSL_R_
    // constants are compared against.
    const int reason = ERR_GET_REASON(static_cast<unsigned long>(error.value()));
    if (reason == SSL_R_CERTIFICATE_VERIFY_FAILED) {
        // The verify result kept by the SSL object gives the exact X509 failure, which the generic
        // verify-failed reason does not.
        const long result = SSL_get_verify_result(ssl);
        return "tls: " + feed::certificate_failure_words(result) + ": " +
               std::string(X509_verify_cert_error_string(result)) + verify_hint(result, ssl, target);
    }
    // The server answered the client's offer of TLS 1.2 and 1.3 with an older
    // version, or refused it for one.
    if (reason == SSL_R_TLSV1_ALERT_PROTOCOL_VERSION || reason == SSL_R_UNSUPPORTED_PROTOCOL) {
        return "tls: " + ssl_reason(error) + " (the server offers less than TLS 1.2; TLS 1.2 is the minimum)";
    }
    // These reasons arise when the bytes received do not form a TLS record, as when the port
    // answers in plain HTTP.
    if (reason == SSL_R_WRONG_VERSION_NUMBER || reason == SSL_R_PACKET_LENGTH_TOO_LONG) {
        return "tls: " + ssl_reason(error) + plain_hint;
    }
    return "tls: " + ssl_reason(error);
}

std::string connect_hint(const error_code& error) {
    if (error == asio::error::connection_refused) return " (is the server running, and on this port?)";
    if (error == asio::error::timed_out) return " (a firewall, or the wrong host?)";
    if (error == asio::error::network_unreachable || error == asio::error::host_unreachable) {
        return " (is this machine on that network?)";
    }
    return "";
}

// Tests run in order: 404, 200, any 3xx (301 or 308 alike), 401/403, a TLS front end's 400, then
// other 400s and 426; any other status gets no hint.
std::string status_hint(const feed::HandshakeAnswer& answer) {
    const unsigned status = answer.status;
    if (status == 404) return " (is the path right?)";
    if (status == 200) return " (a web page or a health check, not a WebSocket upgrade: is the path right?)";
    if (status >= 300 && status < 400) {
        if (answer.location.empty()) return " (a redirect, which the client does not follow)";
        return " (a redirect to " + std::string(answer.location) + ", which the client does not follow)";
    }
    if (status == 401 || status == 403) return " (the client sends no Origin, cookie or credentials)";
    // What a TLS front end answers to plain HTTP on its port.
    if (status == 400 && answer.body.find("plain HTTP request") != std::string_view::npos) {
        return " (the port expects TLS: try wss://)";
    }
    if (status == 400 || status == 426) return " (is it a WebSocket endpoint?)";
    return "";
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The first bytes of a TLS record: an alert or a handshake, version 3.x.
bool looks_like_tls(std::string_view bytes) {
    // Fewer than two bytes never match, so a one-byte answer is not taken for TLS.
    return bytes.size() >= 2 && (bytes[0] == '\x15' || bytes[0] == '\x16') && bytes[1] == '\x03';
}

// What the server said besides its status, one line each, before the verdict.
std::string answer_details(const feed::HandshakeAnswer& answer) {
    // Each detail line ends in a newline so the verdict follows on its own line; error_text later
    // puts "Error: " before the last line only.
    std::string lines;
    if (!answer.location.empty()) lines += "handshake: Location: " + shown_bytes(answer.location) + "\n";
    if (!answer.content_type.empty()) lines += "handshake: Content-Type: " + shown_bytes(answer.content_type) + "\n";
    if (const std::string_view line = first_line(answer.body); !line.empty()) {
        lines += "handshake: body: " + shown_bytes(line) + "\n";
    }
    return lines;
}

std::string handshake_failure_line(const feed::HandshakeAnswer& answer, const error_code& error,
                                   const feed::FeedTarget& target) {
    // Status 0 means no HTTP status line was parsed. Empty first_bytes means nothing came back at
    // all; otherwise the bytes shown are whatever did arrive.
    if (answer.status == 0) {
        if (answer.first_bytes.empty()) {
            // Closed before, while or after the request was written, as the timing falls.
            if (error == asio::error::eof || error == asio::error::connection_reset ||
                error == asio::error::broken_pipe || error == boost::beast::http::error::end_of_stream) {
                return "handshake: the server closed the connection without answering";
            }
            return "handshake: no answer from the server: " + error.message();
        }
        std::string line = "handshake: the answer is not HTTP: " + shown_bytes(answer.first_bytes);
        // Offered only for a ws target, because a wss target has already completed TLS before this
        // step.
        if (target.scheme == "ws" && looks_like_tls(answer.first_bytes)) line += " (a TLS server? try wss://)";
        return line;
    }
    const std::string status = std::to_string(answer.status) + " " + std::string(answer.reason);
    // upgrade_declined means a complete non-101 answer arrived, so Location, Content-Type and the
    // body's first line come before the verdict.
    if (error == websocket::error::upgrade_declined) {
        return answer_details(answer) + "handshake: the server answered " + status + " for " + target.request_target +
               status_hint(answer);
    }
    // Values are quoted so an absent header shows as "" rather than vanishing from the line.
    const std::string headers = "Upgrade: " + quoted(answer.upgrade) + ", Connection: " + quoted(answer.connection);
    std::string what;
    if (error == websocket::error::bad_http_version) {
        what = "its HTTP version is not 1.1";
    } else if (error == websocket::error::no_connection || error == websocket::error::no_connection_upgrade ||
               error == websocket::error::no_upgrade || error == websocket::error::no_upgrade_websocket) {
        what = "it does not upgrade to websocket (" + headers + ")";
    } else if (error == websocket::error::no_sec_accept) {
        what = "it has no Sec-WebSocket-Accept";
    } else if (error == websocket::error::bad_sec_accept) {
        what = "its Sec-WebSocket-Accept does not answer the client's key";
    } else {
        what = error.message();
    }
    // For example: "handshake: the server answered 101 Switching Protocols, but it has no
    // Sec-WebSocket-Accept".
    return "handshake: the server answered " + status + ", but " + what;
}

// The resolver's words with a hint that fits them.
std::string lookup_line(const std::string& host, const std::string& failure) {
    // lookup_failed receives only the resolver's words, so the case is chosen by comparing them
    // with gai_strerror's text for EAI_NONAME and EAI_AGAIN.
    if (failure == gai_strerror(EAI_NONAME)) {
        return "resolve: no address for " + host + ": " + failure + " (is the host name right?)";
    }
    if (failure == gai_strerror(EAI_AGAIN)) {
        return "resolve: cannot resolve " + host + ": " + failure + " (is a name server reachable?)";
    }
    // With no words recorded, the line says only that no address was found.
    if (failure.empty()) return "resolve: no address for " + host;
    return "resolve: cannot resolve " + host + ": " + failure;
}

}  // namespace

UrlStep url_step(std::string_view url) {
    // read_feed_url yields either a FeedTarget or a FeedUrlProblem; the error wording below
    // handles the second case.
    auto read = feed::read_feed_url(url);
    if (auto* target = std::get_if<feed::FeedTarget>(&read)) {
        // The client looks at the scheme only once connected; the tool says so
        // before it takes any step on the network.
        if (target->scheme != "ws" && target->scheme != "wss") {
            return UrlStep{std::nullopt, scheme_problem(target->scheme)};
        }
        const char* transport = target->scheme == "ws" ? ", plain" : target->scheme == "wss" ? ", TLS" : "";
        // For example: "url: host example.org, port 443, path /feed, TLS".
        return UrlStep{*target, "url: host " + target->host + ", port " + std::to_string(target->port) + ", path " +
                                    target->request_target + transport};
    }
    // The URL is parsed again only to quote its parts. The bad_path and unknown_scheme cases
    // dereference the result, so they depend on the URL having parsed.
    auto parsed = boost::urls::parse_uri(url);
    const std::string shown = quoted(url);
    switch (std::get<feed::FeedUrlProblem>(read)) {
        case feed::FeedUrlProblem::not_a_url:
            return UrlStep{std::nullopt, "url: " + shown + " is not a URL (such as ws://HOST:PORT/PATH)"};
        case feed::FeedUrlProblem::no_host:
            return UrlStep{std::nullopt, "url: " + shown + " names no host (such as ws://HOST:PORT/PATH)"};
        case feed::FeedUrlProblem::bad_port:
            return UrlStep{std::nullopt, "url: port " + feed::written_port(url) + " is not a port number (0 to 65535)"};
        case feed::FeedUrlProblem::bad_path:
            return UrlStep{std::nullopt, "url: path " + std::string(parsed->encoded_path()) +
                                             " does not start with / (such as ws://HOST:PORT/PATH)"};
        case feed::FeedUrlProblem::unknown_scheme:
            return UrlStep{std::nullopt, scheme_problem(std::string(parsed->scheme()))};
    }
    // Reached only for a problem value not listed in the switch.
    return UrlStep{std::nullopt, "url: " + shown + " is not usable"};
}

AttemptReport::AttemptReport(feed::FeedTarget target, Print print)
    : target_(std::move(target)), print_(std::move(print)) {}

void AttemptReport::resolved(const std::vector<tcp::endpoint>& endpoints) {
    // The flag is set even for an empty list, so step() moves on to "tcp". Every endpoint is kept
    // so later failures can list all that were tried.
    resolved_ = true;
    endpoints_ = endpoints;
    if (endpoints.empty()) return;
    std::vector<std::string> addresses;
    addresses.reserve(endpoints.size());
    for (const tcp::endpoint& endpoint : endpoints) addresses.push_back(endpoint.address().to_string());
    print("resolve: " + target_.host + " is " + joined(addresses));
}

void AttemptReport::connected(const tcp::endpoint& endpoint) {
    connected_ = true;
    // The connected endpoint is kept for the TLS probe in handshake_finished.
    endpoint_ = endpoint;
    print("tcp: connected to " + endpoint_text(endpoint));
}

void AttemptReport::tls_finished(SSL* ssl, const error_code& error) {
    tls_finished_ = true;
    if (error) {
        // The failure line is worded now, while the SSL object can still be asked for its
        // certificates and verify result; the step line is printed only on success.
        tls_failure_ = tls_failure_line(ssl, error, target_);
        return;
    }
    print("tls: " + std::string(SSL_get_version(ssl)) + ", " + SSL_get_cipher_name(ssl) + ", certificate for " +
          peer_names(ssl) + " verified");
}

void AttemptReport::handshake_finished(const feed::HandshakeAnswer& answer, const error_code& error) {
    if (error) {
        handshake_failure_ = handshake_failure_line(answer, error, target_);
        // A TLS server closes on a plain request without a word; whether the
        // port speaks TLS is asked of it directly.
        if (target_.scheme == "ws" && answer.status == 0 && answer.first_bytes.empty() &&
            answers_tls(endpoint_, std::chrono::seconds(2))) {
            handshake_failure_ += " (the port answers TLS: try wss://)";
        }
        return;
    }
    // opened_ marks the WebSocket as open; step() does not consult it and still returns
    // "handshake".
    opened_ = true;
    print("handshake: " + std::to_string(answer.status) + " " + std::string(answer.reason));
    // The client offers no extension; a server that names one anyway will
    // send frames the client cannot read.
    if (!answer.extensions.empty()) {
        print("handshake: the server answered Sec-WebSocket-Extensions: " + shown_bytes(answer.extensions) +
              ", which the client does not offer");
    }
}

std::string AttemptReport::failure(const error_code& error) const {
    if (error == feed::FeedError::bad_url) return "url: " + error.message();
    if (error == feed::FeedError::no_address) return lookup_line(target_.host, lookup_failure_);
    if (!connected_) {
        std::vector<std::string> tried;
        for (const tcp::endpoint& endpoint : endpoints_) tried.push_back(endpoint_text(endpoint));
        return "tcp: cannot connect to " + joined(tried) + ": " + feed::network_failure_words(error) +
               connect_hint(error);
    }
    if (error == feed::FeedError::unsupported_scheme) return scheme_problem(target_.scheme);
    if (!tls_failure_.empty()) return tls_failure_;
    // A wss attempt that never reached tls_finished failed while setting TLS up, before any
    // handshake answer.
    if (target_.scheme == "wss" && !tls_finished_) return "tls: cannot set up TLS: " + error.message();
    if (!handshake_failure_.empty()) return handshake_failure_;
    return "connection: " + error.message();
}

void AttemptReport::ended(const feed::ConnectionEnding& ending) {
    // The incoming reason views the connection's buffer. Copying it into close_reason_ first and
    // then repointing ending_.reason keeps the view valid after the connection is gone.
    ending_ = ending;
    close_reason_ = ending.reason;
    ending_.reason = close_reason_;
}

std::string_view AttemptReport::step() const {
    // Derived from the flags alone; a ws target goes straight from "tcp" to "handshake".
    if (!resolved_) return "resolve";
    if (!connected_) return "tcp";
    if (target_.scheme == "wss" && !tls_finished_) return "tls";
    return "handshake";
}

std::string AttemptReport::stalled(std::chrono::seconds limit) const {
    // A limit of 10 seconds gives " within 10 s".
    const std::string within = " within " + std::to_string(limit.count()) + " s";
    const std::string_view now = step();
    if (now == "resolve") return "resolve: no answer from the resolver for " + target_.host + within;
    if (now == "tcp") {
        std::vector<std::string> tried;
        for (const tcp::endpoint& endpoint : endpoints_) tried.push_back(endpoint_text(endpoint));
        return "tcp: no answer from " + joined(tried) + within + " (a firewall that drops packets, or the wrong host?)";
    }
    if (now == "tls") return "tls: no answer to the TLS handshake" + within;
    return "handshake: no answer to the handshake" + within;
}

std::string AttemptReport::interrupted() const {
    const std::string_view now = step();
    if (now == "resolve") return "resolve: interrupted while waiting for the resolver";
    if (now == "tcp") return "tcp: interrupted while connecting";
    if (now == "tls") return "tls: interrupted while waiting for an answer to the TLS handshake";
    return "handshake: interrupted while waiting for an answer to the handshake";
}

std::string error_text(const std::string& failure) {
    // Splits at the last newline. "handshake: Location: /x\nhandshake: the server answered 302
    // ..." keeps the detail line and puts "Error: " before the final line only.
    const std::size_t last = failure.rfind('\n');
    if (last == std::string::npos) return "Error: " + failure;
    return failure.substr(0, last + 1) + "Error: " + failure.substr(last + 1);
}

ConnectionEnd connection_end(const error_code& error, const feed::ConnectionEnding& ending) {
    // The close frame is checked first, so its code decides even if an error also came. Code 0
    // stands for a frame without a status code, and only 1000 counts as normal.
    if (ending.close_frame) {
        if (ending.code == 0) return {"the server closed the connection without a status code", false};
        std::string line = "the server closed the connection with code " + std::to_string(ending.code);
        if (!ending.reason.empty()) line += ", reason " + shown_bytes(ending.reason);
        return {line, ending.code == 1000};
    }
    // A message over the limit fails the connection before its end arrives,
    // fragmented or not: the size is the cause, not the cut.
    if (error == feed::FeedError::message_too_big || error == websocket::error::message_too_big) {
        return {"the connection failed: a message larger than the client's limit of " +
                    feed::FrameLimiter::max_message_words(),
                false};
    }
    if (error == feed::FeedError::frame_too_big) {
        return {
            "the connection failed: a frame larger than the client's limit of " + feed::FrameLimiter::max_frame_words(),
            false};
    }
    // protocol_failure_words gives words only for protocol errors; any other error falls through.
    if (std::optional<std::string> words = feed::protocol_failure_words(error)) {
        return {"the server broke the WebSocket protocol, so the client closed the connection: " + *words, false};
    }
    // A message cut short is checked after protocol errors but before EOF or reset, so a
    // connection dropped mid-message is named as such rather than as a plain drop.
    if (ending.cut_message) return {"the connection ended in the middle of a message", false};
    if (error == asio::error::eof || error == asio::error::connection_reset) {
        return {"the server dropped the connection without a closing handshake", false};
    }
    return {"the connection failed: " + error.message(), false};
}

}  // namespace tv::feed_tool
