#pragma once

#include <memory>
#include <string>

#include <boost/asio/ssl/context.hpp>
#include <boost/system/error_code.hpp>

using SSL = struct ssl_st;

namespace tv::feed {

// The client context every "wss" attempt uses: TLS 1.2 or newer, no
// compression, our cipher list, the default trust store (which honours
// SSL_CERT_FILE and SSL_CERT_DIR) and peer verification. No client certificate.
std::unique_ptr<boost::asio::ssl::context> make_tls_context(boost::system::error_code& error);

// Per connection: a host name is sent as SNI and must match the certificate
// without partial wildcards; an IP literal is matched against the
// certificate's addresses and sends no SNI.
boost::system::error_code prepare_tls_peer(SSL* ssl, const std::string& host, bool host_is_ip);

}  // namespace tv::feed
