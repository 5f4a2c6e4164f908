#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

using SSL = struct ssl_st;

namespace tv::feed {

// The server's answer to the opening request.
struct HandshakeAnswer {
    unsigned status = 0;
    std::string_view reason;
    std::string_view upgrade;       // the Upgrade header's value
    std::string_view connection;    // the Connection header's value
    std::string_view location;      // the Location header's value
    std::string_view content_type;  // the Content-Type header's value
    std::string_view body;          // as far as it was read
    // The first bytes the server sent, whatever they were: what a tool can
    // show when they are not an HTTP response. Empty when none came.
    std::string_view first_bytes;
    // The request as sent and the response's status line and headers, one
    // "Name: value" line each, for tools that show them.
    std::string_view request_head;
    std::string_view response_head;
    std::string_view extensions;  // the Sec-WebSocket-Extensions header's value
};

// How an open connection ended, as far as the wire tells.
struct ConnectionEnding {
    // The server's close frame: its status code (0 when it carried none) and reason.
    bool close_frame = false;
    std::uint16_t code = 0;
    std::string_view reason;
    // The connection ended part-way through a frame or a fragmented message.
    bool cut_message = false;
};

// Watches the steps of opening one connection, for tools that explain or
// record what the client meets, and for the few words the status line gives
// for a failure. Each hook runs on the attempt's executor, inside the step it
// reports; none may throw.
struct FeedObserver {
    virtual ~FeedObserver() = default;

    // The addresses the host resolved to, in the order they are tried; empty
    // when there is none.
    virtual void resolved(const std::vector<boost::asio::ip::tcp::endpoint>&) {}
    // The resolver's own words when it found no address.
    virtual void lookup_failed(std::string_view /*reason*/) {}
    virtual void connected(const boost::asio::ip::tcp::endpoint&) {}
    // The TLS handshake ended, passed or failed; the connection's SSL object
    // tells the protocol, the peer's certificate and the verification result.
    virtual void tls_finished(SSL*, const boost::system::error_code&) {}
    // The opening handshake ended: `error` is empty when the WebSocket is
    // open. The answer has status 0 when no HTTP response could be read.
    virtual void handshake_finished(const HandshakeAnswer&, const boost::system::error_code&) {}
};

}  // namespace tv::feed
