#include "client/attempt_report.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <boost/url/parse.hpp>

#include "feed/connect/feed_error.hpp"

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

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : ", ") + word;
    return out;
}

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
    auto* alt_names =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; alt_names != nullptr && i < sk_GENERAL_NAME_num(alt_names); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(alt_names, i);
        if (name->type == GEN_DNS) {
            const ASN1_STRING* dns = name->d.dNSName;
            names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(dns)), ASN1_STRING_length(dns));
        } else if (name->type == GEN_IPADD) {
            const ASN1_OCTET_STRING* ip = name->d.iPAddress;
            asio::ip::address address;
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
    if (X509* certificate = SSL_get1_peer_certificate(ssl)) {
        std::string names = certificate_names(certificate);
        X509_free(certificate);
        return names;
    }
    STACK_OF(X509)* chain = SSL_get_peer_cert_chain(ssl);
    if (chain == nullptr || sk_X509_num(chain) == 0) return "a name it does not show";
    return certificate_names(sk_X509_value(chain, 0));
}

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
        case X509_V_ERR_CERT_NOT_YET_VALID: return " (is this machine's clock right?)";
        default: return "";
    }
}

// The reason OpenSSL gives for an error of asio's SSL category.
std::string ssl_reason(const error_code& error) {
    const char* reason = ERR_reason_error_string(static_cast<unsigned long>(error.value()));
    return reason != nullptr ? reason : error.message();
}

std::string tls_failure_line(SSL* ssl, const error_code& error, const feed::FeedTarget& target) {
    const std::string plain_hint = " (does the server speak TLS on this port? for a plain one use ws://)";
    if (error == asio::ssl::error::stream_truncated || error == asio::error::eof ||
        error == asio::error::connection_reset) {
        return "tls: the server closed the connection during the TLS handshake" + plain_hint;
    }
    if (error.category() != asio::error::get_ssl_category()) return "tls: " + error.message();
    const int reason = ERR_GET_REASON(static_cast<unsigned long>(error.value()));
    if (reason == SSL_R_CERTIFICATE_VERIFY_FAILED) {
        const long result = SSL_get_verify_result(ssl);
        return "tls: certificate verify failed: " + std::string(X509_verify_cert_error_string(result)) +
               verify_hint(result, ssl, target);
    }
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

std::string status_hint(unsigned status) {
    if (status == 404) return " (is the path right?)";
    if (status >= 300 && status < 400) return " (a redirect, which the client does not follow)";
    if (status == 401 || status == 403) return " (the client sends no credentials)";
    if (status == 400 || status == 426) return " (is it a WebSocket endpoint?)";
    return "";
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string handshake_failure_line(const feed::HandshakeAnswer& answer, const error_code& error,
                                   const feed::FeedTarget& target) {
    if (answer.status == 0) {
        std::string line = "handshake: no HTTP answer from the server: " + error.message();
        if (target.scheme == "ws") line += " (a TLS server? try wss://)";
        return line;
    }
    const std::string status = std::to_string(answer.status) + " " + std::string(answer.reason);
    if (error == websocket::error::upgrade_declined) {
        return "handshake: the server answered " + status + " for " + target.request_target +
               status_hint(answer.status);
    }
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
    return "handshake: the server answered " + status + ", but " + what;
}

}  // namespace

UrlStep url_step(std::string_view url) {
    auto read = feed::read_feed_url(url);
    if (auto* target = std::get_if<feed::FeedTarget>(&read)) {
        const char* transport = target->scheme == "ws" ? ", plain" : target->scheme == "wss" ? ", TLS" : "";
        return UrlStep{*target, "url: host " + target->host + ", port " + std::to_string(target->port) + ", path " +
                                    target->request_target + transport};
    }
    auto parsed = boost::urls::parse_uri(url);
    const std::string shown = quoted(url);
    switch (std::get<feed::FeedUrlProblem>(read)) {
        case feed::FeedUrlProblem::not_a_url:
            return UrlStep{std::nullopt, "url: " + shown + " is not a URL (such as ws://HOST:PORT/PATH)"};
        case feed::FeedUrlProblem::no_host:
            return UrlStep{std::nullopt, "url: " + shown + " names no host (such as ws://HOST:PORT/PATH)"};
        case feed::FeedUrlProblem::bad_port:
            return UrlStep{std::nullopt,
                           "url: port " + std::string(parsed->port()) + " is not a port number (0 to 65535)"};
        case feed::FeedUrlProblem::unknown_scheme:
            return UrlStep{std::nullopt, scheme_problem(std::string(parsed->scheme()))};
    }
    return UrlStep{std::nullopt, "url: " + shown + " is not usable"};
}

AttemptReport::AttemptReport(feed::FeedTarget target, Print print)
    : target_(std::move(target)), print_(std::move(print)) {}

void AttemptReport::resolved(const std::vector<tcp::endpoint>& endpoints) {
    endpoints_ = endpoints;
    if (endpoints.empty()) return;
    std::vector<std::string> addresses;
    for (const tcp::endpoint& endpoint : endpoints) addresses.push_back(endpoint.address().to_string());
    print("resolve: " + target_.host + " is " + joined(addresses));
}

void AttemptReport::connected(const tcp::endpoint& endpoint) {
    connected_ = true;
    print("tcp: connected to " + endpoint_text(endpoint));
}

void AttemptReport::tls_finished(SSL* ssl, const error_code& error) {
    tls_finished_ = true;
    if (error) {
        tls_failure_ = tls_failure_line(ssl, error, target_);
        return;
    }
    print("tls: " + std::string(SSL_get_version(ssl)) + ", " + SSL_get_cipher_name(ssl) + ", certificate for " +
          peer_names(ssl) + " verified");
}

void AttemptReport::handshake_finished(const feed::HandshakeAnswer& answer, const error_code& error) {
    if (error) {
        handshake_failure_ = handshake_failure_line(answer, error, target_);
        return;
    }
    opened_ = true;
    print("handshake: " + std::to_string(answer.status) + " " + std::string(answer.reason));
}

std::string AttemptReport::failure(const error_code& error) const {
    if (error == feed::FeedError::bad_url) return "url: " + error.message();
    if (error == feed::FeedError::no_address)
        return "resolve: no address for " + target_.host + " (is the host name right?)";
    if (!connected_) {
        std::vector<std::string> tried;
        for (const tcp::endpoint& endpoint : endpoints_) tried.push_back(endpoint_text(endpoint));
        return "tcp: cannot connect to " + joined(tried) + ": " + error.message() + connect_hint(error);
    }
    if (error == feed::FeedError::unsupported_scheme) return scheme_problem(target_.scheme);
    if (!tls_failure_.empty()) return tls_failure_;
    if (target_.scheme == "wss" && !tls_finished_) return "tls: cannot set up TLS: " + error.message();
    if (!handshake_failure_.empty()) return handshake_failure_;
    return "connection: " + error.message();
}

ConnectionEnd connection_end(const error_code& error) {
    if (error == websocket::error::closed) return {"the server closed the connection", true};
    if (error == asio::error::eof || error == asio::error::connection_reset) {
        return {"the server dropped the connection without a closing handshake", true};
    }
    return {"the connection failed: " + error.message(), false};
}

}  // namespace tv::feed_tool
