/*
 * Builds the TLS client context that secure feed connections use and sets up each connection's
 * peer-name check. make_tls_context reports failure through its error argument and a null result.
 * prepare_tls_peer runs on each connection's SSL handle once the context exists and before the
 * handshake.
 */
#include "feed/connect/feed_tls.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/ssl/error.hpp>
#include <boost/system/system_error.hpp>

namespace tv::feed {

namespace {

constexpr const char* cipher_list = "DEFAULT:!aNULL:!eNULL:!MD5:!3DES:!DES:!RC4:!IDEA:!SEED:!aDSS:!SRP:!PSK";

// Takes the oldest queued OpenSSL error and clears the rest of the queue, so a later call does not
// report a stale error. When the queue is empty it still returns a nonzero internal SSL error, so
// a failure never reads as success.
boost::system::error_code last_ssl_error() {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    return {static_cast<int>(code != 0 ? code : ERR_PACK(ERR_LIB_SSL, 0, ERR_R_INTERNAL_ERROR)),
            boost::asio::error::get_ssl_category()};
}

}  // namespace

std::unique_ptr<boost::asio::ssl::context> make_tls_context(boost::system::error_code& error) {
    using boost::asio::ssl::context;
    std::unique_ptr<context> tls;
    // The context constructor throws on failure; the catch turns that into the out-parameter and a
    // null result.
    try {
        tls = std::make_unique<context>(context::tls_client);
    } catch (const boost::system::system_error& failure) {
        error = failure.code();
        return nullptr;
    }
    SSL_CTX* handle = tls->native_handle();

    if (SSL_CTX_set_min_proto_version(handle, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(handle, cipher_list) != 1) {
        error = last_ssl_error();
        return nullptr;
    }
    tls->set_options(context::no_compression, error);
    // Each step runs only while `error` is still clear, so the first failure is the one reported.
    if (!error) tls->set_default_verify_paths(error);
    if (!error) tls->set_verify_mode(boost::asio::ssl::verify_peer, error);
    if (error) return nullptr;
    return tls;
}

boost::system::error_code prepare_tls_peer(SSL* ssl, const std::string& host, bool host_is_ip) {
    if (host_is_ip) {
        // For an IP literal the address becomes the expected certificate address in the verify
        // parameters, and no SNI is set.
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) != 1) return last_ssl_error();
        return {};
    }
    if (SSL_set_tlsext_host_name(ssl, host.c_str()) != 1 || SSL_set1_host(ssl, host.c_str()) != 1) {
        return last_ssl_error();
    }
    // A certificate name such as "f*.example.com" then matches nothing.
    SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return {};
}

}  // namespace tv::feed
