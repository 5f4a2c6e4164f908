/*
 * Tests how feed URLs are read into a target for one connection attempt and how the client acts on
 * them. Two table tests compare parse_feed_url and read_feed_url against expected FeedTarget
 * values or problems, and check written_port's text. The other tests run real sessions, against a
 * local WebSocket server or an unresolvable name, and check the SessionEnd's opened flag and error
 * code. The scheme is only judged after the TCP connect, so a wrong scheme with an explicit port
 * still reaches the server.
 */
#include <future>
#include <optional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "feed/connect/feed_error.hpp"
#include "feed/connect/feed_url.hpp"
#include "feed_testing.hpp"
#include "support/ws_test_server.hpp"

namespace tv::feed {

using namespace std::chrono_literals;

namespace {

// As the cases show, a FeedTarget holds the scheme, the host without brackets, whether the host is
// an address, the port, the Host header text, and the request target.
TEST(FeedUrl, ReadsWhatOneAttemptNeeds) {
    struct Case {
        const char* text;
        std::optional<FeedTarget> target;
    };
    // These cases show the parsing rules. User info and fragment are dropped, while the query
    // stays in the request target, with "/" added when there is no path. An empty port means the
    // default, and the Host header then has no port. "00080" reads as 80, yet Host keeps the port
    // as written. IPv6 brackets are removed from the host but kept in Host. "WS" with no port and
    // "http" with no port give no target.
    const Case cases[] = {
        {"ws://example.com/ws", FeedTarget{"ws", "example.com", false, 80, "example.com", "/ws"}},
        {"wss://example.com", FeedTarget{"wss", "example.com", false, 443, "example.com", "/"}},
        {"ws://user:secret@feed.test:9000/a/b?x=1&y=%20#top",
         FeedTarget{"ws", "feed.test", false, 9000, "feed.test:9000", "/a/b?x=1&y=%20"}},
        {"ws://host?q", FeedTarget{"ws", "host", false, 80, "host", "/?q"}},
        {"ws://127.0.0.1:30106/ws", FeedTarget{"ws", "127.0.0.1", true, 30106, "127.0.0.1:30106", "/ws"}},
        {"wss://[::1]:8443/ws", FeedTarget{"wss", "::1", true, 8443, "[::1]:8443", "/ws"}},
        {"wss://[::1]/ws", FeedTarget{"wss", "::1", true, 443, "[::1]", "/ws"}},
        {"ws://host:/ws", FeedTarget{"ws", "host", false, 80, "host", "/ws"}},
        {"ws://host:0/ws", FeedTarget{"ws", "host", false, 0, "host:0", "/ws"}},
        {"ws://host:65535", FeedTarget{"ws", "host", false, 65535, "host:65535", "/"}},
        {"ws://host:00080/ws", FeedTarget{"ws", "host", false, 80, "host:00080", "/ws"}},
        {"ws://[::1]:8080?x=1", FeedTarget{"ws", "::1", true, 8080, "[::1]:8080", "/?x=1"}},
        // With a port any scheme gets as far as the TCP connect.
        {"http://host:8080/", FeedTarget{"http", "host", false, 8080, "host:8080", "/"}},
        {"WS://host", std::nullopt},
        {"http://host/", std::nullopt},
        {"ws:///ws", std::nullopt},
        {"ws://:80/ws", std::nullopt},
        {"ws:/host/ws", std::nullopt},
        {"host:80/ws", std::nullopt},
        {"ws://host:65536/", std::nullopt},
        {"ws://host:99999999999999999999/", std::nullopt},
        {"not a url", std::nullopt},
        {"", std::nullopt},
    };
    // Comparing optionals checks both presence and every field of the target.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(parse_feed_url(test.text), test.target);
    }
}

// Boost.URL ends a port at its first character that is no digit and takes the
// rest for a path; these texts are no URLs, and the problem names the port as
// written, which tools show.
TEST(FeedUrl, APortOfOtherThanOneToFiveDigitsOrAPathWithoutSlashIsNoUrl) {
    // port is the text written_port returns for the same URL, expected even when it is no valid
    // port.
    struct Case {
        const char* text;
        FeedUrlProblem problem;
        const char* port;
    };
    // Five digits are accepted (see "00080" above), but six are not, even when the value fits.
    // 65536 and the twenty-digit value exceed the 16-bit range. In "[::1]abc" nothing follows the
    // host as a port and the path lacks its "/", so the problem is bad_path and the port text is
    // empty.
    const Case cases[] = {
        {"ws://127.0.0.1:abc/ws", FeedUrlProblem::bad_port, "abc"},
        {"ws://127.0.0.1:3o106/ws", FeedUrlProblem::bad_port, "3o106"},
        {"ws://127.0.0.1:30106x", FeedUrlProblem::bad_port, "30106x"},
        {"wss://[::1]:44x3/ws?q", FeedUrlProblem::bad_port, "44x3"},
        {"ws://host:000080/ws", FeedUrlProblem::bad_port, "000080"},
        {"ws://host:65536/", FeedUrlProblem::bad_port, "65536"},
        {"ws://host:99999999999999999999/", FeedUrlProblem::bad_port, "99999999999999999999"},
        {"ws://host:-1/", FeedUrlProblem::bad_port, "-1"},
        {"ws://[::1]abc/ws", FeedUrlProblem::bad_path, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        // read_feed_url returns either a target or the problem found.
        auto read = read_feed_url(test.text);
        ASSERT_TRUE(std::holds_alternative<FeedUrlProblem>(read));
        EXPECT_EQ(std::get<FeedUrlProblem>(read), test.problem);
        EXPECT_EQ(written_port(test.text), test.port);
    }
}

// The scheme is checked after the TCP connection is made, and fails it.
TEST(FeedUrl, OtherSchemeWithPortConnectsThenFails) {
    // One server takes the connection of every scheme in turn.
    test_support::ws_test::Server server;
    ClientRuntime runtime;
    // "WS" fails here even though "ws" works, so the scheme comparison is case-sensitive.
    for (std::string scheme : {"WS", "http", "wss2"}) {
        SCOPED_TRACE(scheme);
        model::SharedAppHandle app = make_shared_app();
        SessionEnd end = run_session(runtime, scheme + "://127.0.0.1:" + std::to_string(server.port()) + "/ws", app);
        EXPECT_FALSE(end.opened);
        // unsupported_scheme is only reported after the connect, so each scheme still produces a
        // connection for the server to accept.
        EXPECT_EQ(end.error, make_error_code(FeedError::unsupported_scheme));
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        // The client closes the connection it made without the session ever opening.
        EXPECT_TRUE(connection->wait_closed());
    }
}

TEST(FeedUrl, Ipv6LiteralIsReachedAndSentInBrackets) {
    // Null where no [::1] listener can be made; the test is then skipped.
    const std::unique_ptr<test_support::ws_test::Server> server = test_support::ws_test::ipv6_loopback_server();
    if (!server) GTEST_SKIP() << "no IPv6 loopback here";
    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    // run_session blocks until the session ends, so it runs on another thread while this one plays
    // the server.
    std::future<SessionEnd> end =
        std::async(std::launch::async, [&] { return run_session(runtime, server->url(), app); });
    test_support::ws_test::Connection* connection = server->accept();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->accept_handshake());
    // The IPv6 literal keeps its brackets in the Host header, followed by the port.
    EXPECT_NE(connection->request().find("\r\nHost: [::1]:" + std::to_string(server->port()) + "\r\n"),
              std::string::npos)
        << connection->request();
    // Closing after a completed handshake ends the session, which still counts as opened.
    connection->close();
    EXPECT_TRUE(end.get().opened);
}

TEST(FeedUrl, UnknownHostFailsTheAttempt) {
    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    // The name has the reserved .invalid suffix, so resolution fails and port 1 is never tried;
    // the error is no_address.
    SessionEnd end = run_session(runtime, "ws://no-such-host.invalid:1/ws", app, 20000ms);
    EXPECT_FALSE(end.opened);
    EXPECT_EQ(end.error, make_error_code(FeedError::no_address));
}

}  // namespace

}  // namespace tv::feed
