/*
 * Checks the feed client's wss connections against a local TLS test server whose certificates come
 * from a test authority that the suite trusts. The fixture creates the authority and a scoped
 * trust store once per suite and issues server identities from it. Each case starts a server with
 * one identity, points the client at the server's URL, and inspects both the accepted connection
 * and the shared app state. One test follows a good certificate through handshake, snapshot, ping
 * and an oversized frame. The other runs certificates that must fail and checks the session end,
 * the error category and the status words.
 */
#include <future>
#include <string>

#include <gtest/gtest.h>
#include <boost/asio/ssl/error.hpp>

#include "feed/connect/attempt_failure.hpp"
#include "feed/connect/feed_task.hpp"
#include "feed_testing.hpp"
#include "support/tls_test_certs.hpp"
#include "support/ws_test_server.hpp"

namespace tv::feed {

using namespace std::chrono_literals;

namespace {

// The trust store holds only the test authority for the whole suite; it is
// set before any client thread starts and reset after the last one ended.
class Wss : public ::testing::Test {
protected:
    // The authority is created first because the trust store is built from its certificate PEM.
    static void SetUpTestSuite() {
        ca = new test_support::TlsTestCa();
        trust = new test_support::ScopedTrustStore(ca->certificate_pem());
    }
    // Objects are deleted in the reverse order of creation, so the store goes before the authority
    // whose certificate it holds.
    static void TearDownTestSuite() {
        delete trust;
        delete ca;
    }

    // Issues a leaf certificate from the suite authority with the given DNS names and IP
    // addresses. Addresses default to none, which is how a name-only certificate gets tested
    // against an address host.
    static test_support::TlsIdentity issued(std::vector<std::string> names, std::vector<std::string> addresses = {}) {
        return ca->issue({.dns_names = std::move(names), .ip_addresses = std::move(addresses)});
    }

    static test_support::TlsTestCa* ca;
    static test_support::ScopedTrustStore* trust;
};

// Both pointers are null until SetUpTestSuite runs and are only valid between the two suite hooks.
test_support::TlsTestCa* Wss::ca = nullptr;
test_support::ScopedTrustStore* Wss::trust = nullptr;

TEST_F(Wss, CertificateFromTheTrustedAuthorityConnectsAndCarriesTheFeed) {
    struct Case {
        const char* host;
        const char* sni;  // what the server must see
    };
    // The name host is sent as SNI unchanged, while the address host leaves the SNI empty.
    const Case cases[] = {{"localhost", "localhost"}, {"127.0.0.1", ""}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.host);
        test_support::ws_test::Server server({.tls = issued({"localhost"}, {"127.0.0.1"})});
        ClientRuntime runtime;
        model::SharedAppHandle app = make_shared_app();
        spawn_feed_loop(runtime.context(), server.url("/ws", test.host), app, 100ms);
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        // TLS must have succeeded before the WebSocket upgrade is answered, so this is asserted
        // first.
        ASSERT_TRUE(connection->tls_ok());
        EXPECT_EQ(connection->sni(), test.sni);
        ASSERT_TRUE(connection->accept_handshake());
        // The Host header carries the host exactly as written in the URL, plus the server's port.
        EXPECT_TRUE(connection->request().find("\r\nHost: " + std::string(test.host) + ":" +
                                               std::to_string(server.port()) + "\r\n") != std::string::npos);
        connection->send_text(feed_message("snapshot", {feed_row("TLS", 1)}));
        // Polls the shared app until it is connected and holds the "TLS" row, which shows the
        // snapshot crossed the encrypted stream.
        EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return a.connected() && a.rows.contains("TLS"); }));
        // A ping sent over TLS must come back as a pong carrying the same payload.
        ASSERT_TRUE(connection->send_ping("over tls"));
        auto pong = connection->read_frame();
        ASSERT_TRUE(pong);
        EXPECT_EQ(pong->payload, "over tls");

        // The frame limit also holds under TLS.
        connection->send_raw(test_support::ws_test::frame_header(test_support::ws_test::op_binary, (16u << 20) + 1));
        EXPECT_TRUE(connection->wait_closed());
        // After the close the app reports disconnected but keeps the row it already had.
        EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return !a.connected() && a.rows.contains("TLS"); }));
    }
}

// Each case must fail certificate verification before the WebSocket opens. The error must belong
// to the SSL category and be worded as the status line shows it.
TEST_F(Wss, UntrustedOrMismatchedCertificatesFailTheAttempt) {
    struct Case {
        const char* name;
        test_support::TlsIdentity identity;
        const char* host;
        const char* words;  // as the status line gives the failure
    };
    // The expected words show that a wildcard inside a label ("local*") does not match. They also
    // show that a name-only certificate fails when reached by address, and that an address entry
    // must equal the address used. Validity periods are given relative to now.
    const Case cases[] = {
        {"another host name", issued({"other.test"}), "localhost", "certificate for another name"},
        {"a partial wildcard", issued({"local*"}), "localhost", "certificate for another name"},
        {"name only, reached by address", issued({"localhost"}), "127.0.0.1", "certificate for another name"},
        {"another address", issued({"localhost"}, {"127.0.0.2"}), "127.0.0.1", "certificate for another name"},
        {"expired",
         ca->issue({.dns_names = {"localhost"},
                    .valid_from = std::chrono::seconds(-172800),
                    .valid_until = std::chrono::seconds(-86400)}),
         "localhost", "certificate expired"},
        {"not valid yet",
         ca->issue({.dns_names = {"localhost"},
                    .valid_from = std::chrono::seconds(86400),
                    .valid_until = std::chrono::seconds(172800)}),
         "localhost", "certificate not yet valid"},
        {"self-signed, not in the store", test_support::make_self_signed({.dns_names = {"localhost"}}), "localhost",
         "certificate not trusted"},
    };
    // One runtime serves every case because run_session returns when each attempt has ended.
    ClientRuntime runtime;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test_support::ws_test::Server server({.tls = test.identity});
        model::SharedAppHandle app = make_shared_app();
        AttemptFailure failure;
        const std::string url = server.url("/ws", test.host);
        // Blocks for up to 5s until the attempt ends, filling failure with what the status line
        // needs.
        SessionEnd end = run_session(runtime, url, app, 5s, nullptr, &failure);
        EXPECT_FALSE(end.opened);
        EXPECT_EQ(end.error.category(), boost::asio::error::get_ssl_category()) << end.error.message();
        // words turns the URL and error into the status text compared against the case.
        EXPECT_EQ(failure.words(url, end.error), test.words);
        // The server still accepted the TCP connection; only its TLS side failed.
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        EXPECT_FALSE(connection->tls_ok());
        // A failed attempt must never mark the shared app as connected.
        EXPECT_FALSE(is_connected(*app));
    }
}

}  // namespace

}  // namespace tv::feed
