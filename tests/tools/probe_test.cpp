// `tickvane-feed probe` against the demo server, the test suite's own
// WebSocket server and wss servers with a private authority: every step it
// passes, and each failure named in plain words.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <functional>

#include "support/feed_process.hpp"
#include "support/tls_test_certs.hpp"
#include "support/ws_test_server.hpp"
#include "tool_testing.hpp"

namespace tv::feed_tool {

using namespace std::chrono_literals;

namespace {

// An exact whole-line match.
bool has_line(const std::vector<std::string>& lines, std::string_view wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// Matches any line that begins with `start`, for lines whose tail varies.
bool has_line_starting(const std::vector<std::string>& lines, std::string_view start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
}

// Returns "" when there is no output, so a comparison fails with a message instead of reading past
// an empty vector.
std::string last_line(const ToolRun& run) {
    const auto lines = lines_of(run.out);
    return lines.empty() ? "" : lines.back();
}

TEST(Probe, WalksTheDemoServerStepByStepAndCountsEachKind) {
    test_support::FeedServer server({"--symbols", "40", "--interval", "100", "--ping-every", "1"});
    const std::string port = std::to_string(server.port());
    // The probe reads for 2 seconds, long enough for the demo server's snapshot, updates and pings
    // to arrive.
    const ToolRun run = run_tool({"probe", local_url(server.port()), "--seconds", "2"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto lines = lines_of(run.out);
    // The assertion guards the five-line slice below. The later checks expect counts and a verdict
    // after those five lines.
    ASSERT_GE(lines.size(), 8u) << run.out;
    // The first five lines are the steps in their fixed order: URL, resolve, TCP, handshake, then
    // the reading period.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"url: host 127.0.0.1, port " + port + ", path /ws, plain",
                                        "resolve: 127.0.0.1 is 127.0.0.1", "tcp: connected to 127.0.0.1:" + port,
                                        "handshake: 101 Switching Protocols", "reading for 2 s"}))
        << run.out;
    // Exactly one snapshot arrives, carrying all 40 rows the server was started with.
    EXPECT_TRUE(has_line(lines, "snapshot: 1 message, 40 rows")) << run.out;
    EXPECT_TRUE(has_line_starting(lines, "update: ")) << run.out;
    EXPECT_TRUE(has_line_starting(lines, "ping: ")) << run.out;
    EXPECT_EQ(lines.back(), "ok: connected, and every message decoded");
}

TEST(Probe, ReportsEveryRejectionAndHowTheConnectionEnded) {
    // The test suite's own server lets the test choose each frame. The probe's 20 seconds are
    // never reached, because the server closes first.
    test_support::ws_test::Server server;
    test_support::FeedProcess probe({"probe", server.url(), "--seconds", "20"});
    test_support::ws_test::Connection* connection = server.accept();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->accept_handshake());
    const std::string row = R"({"sym":"AB","last":1,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1})";
    // This row differs from `row` only in "vol":1.5, a fraction where the decoder expects an
    // integer.
    const std::string bad_row = R"({"sym":"AB","last":1,"vol":1.5,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1})";
    // Messages are numbered from 1 in the order sent. 1 is the snapshot, 2 the bad update, 3 the
    // non-UTF-8 binary frame, 4 a binary frame holding a valid update, and 5 the text ping. The
    // `send_ping` control frame is not counted, which is why the summary says 5 messages.
    connection->send_text(R"({"type":"snapshot","symbols":[)" + row + "," + row + "]}");
    connection->send_text(R"({"type":"update","symbols":[)" + bad_row + "]}");
    connection->send_binary("\xff\xfe");
    connection->send_binary(R"({"type":"update","symbols":[)" + row + "]}");
    connection->send_ping("not a message");
    connection->send_text(R"({"type":"ping"})");
    connection->send_close(1000, "bye");
    // The test waits for the close to complete before asking for the probe's exit status.
    EXPECT_TRUE(connection->wait_closed());

    // Two messages were rejected, so the probe exits with status 1.
    EXPECT_EQ(probe.finish(0), 1);
    const std::string out = probe.output() + probe.error_output();
    const auto lines = lines_of(out);
    // A message line reads "message N (...)" followed by the judgement. The bracketed part is not
    // pinned, so the lines are matched by their start and their end.
    EXPECT_TRUE(has_line_starting(lines, "message 2 (")) << out;
    const auto rejection = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& line) { return line.starts_with("message 2 ("); });
    ASSERT_NE(rejection, lines.end()) << out;
    EXPECT_TRUE(
        rejection->ends_with("): error: rejected: row 0: key \"vol\": expected an integer, found a number with a "
                             "fraction (the client drops the message and its rows)"))
        << *rejection;
    const auto binary = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& line) { return line.starts_with("message 3 ("); });
    ASSERT_NE(binary, lines.end()) << out;
    EXPECT_TRUE(binary->ends_with(
        "): error: rejected: binary, not UTF-8 at byte 0 (the client drops the message and its rows)"))
        << *binary;
    // The elapsed time varies, so the end line is checked only by its fixed start and end.
    const auto end = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("end after ") &&
               line.ends_with(" s: the server closed the connection with code 1000, reason \"bye\"");
    });
    EXPECT_NE(end, lines.end()) << out;
    // The binary frame holding a valid update counts as an update, so there is one update with one
    // row. Each rejection kind gets its own count line and its first place, as a row for decoding
    // errors and a byte for UTF-8 errors.
    for (const char* line : {"snapshot: 1 message, 2 rows", "update: 1 message, 1 row", "ping: 1 message",
                             "rejected: 1 message", "rejected: 1 message (binary, not UTF-8)",
                             // The messages by the judgement their lines gave, and the faults by kind.
                             "summary: 5 messages: 3 ok, 0 with warnings, 2 with errors",
                             "rejected: key \"vol\": expected an integer, found a number with a fraction: 1 message "
                             "(first at message 2, row 0)",
                             "rejected: binary, not UTF-8: 1 message (first at message 3, byte 0)"}) {
        EXPECT_TRUE(has_line(lines, line)) << line << " in\n" << out;
    }
    // The final line names the first error, then totals by fault kind in brackets.
    EXPECT_EQ(
        lines.back(),
        "failed: message 2: rejected: row 0: key \"vol\": expected an integer, found a number with a fraction (the "
        "client drops the message and its rows) (rejected messages: 1, binary messages that are not UTF-8: 1, "
        "connection ends: 1)");
}

// Stopped by a signal, probe judges what came so far, and its last line
// names the signal: a healthy feed stays ok, one with no rows yet fails.
TEST(Probe, ASignalGivesTheVerdictSoFar) {
    const std::string row = R"({"sym":"AB","last":1,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1})";
    // Each case sets the signal sent, whether a snapshot with rows comes first, the expected exit
    // status, and the start of the final line.
    struct Case {
        int signal;
        bool rows;
        int status;
        std::string verdict;
    };
    // The unknown type "heartbeat" is only a warning. After a snapshot, SIGINT leaves the probe ok
    // with status 0. With only a ping before it, SIGTERM fails with status 1 because no rows
    // arrived.
    const Case cases[] = {
        {SIGINT, true, 0,
         "ok, with warnings: message 2: rejected: unknown message type \"heartbeat\" (the client drops it) (unknown "
         "message types: 1); stopped by SIGINT after "},
        {SIGTERM, false, 1,
         "failed: no rows arrived before it was stopped by SIGTERM (the client would show no rows) (unknown message "
         "types: 1, no rows: 1); stopped by SIGTERM after "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.signal);
        test_support::ws_test::Server server;
        test_support::FeedProcess probe({"probe", server.url(), "--seconds", "60"});
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(connection->accept_handshake());
        connection->send_text(test.rows ? R"({"type":"snapshot","symbols":[)" + row + "]}" : R"({"type":"ping"})");
        connection->send_text(R"({"type":"heartbeat"})");
        // Waiting for the probe's line about message 2 ensures both messages were read before the
        // signal is sent.
        ASSERT_NE(probe.line_starting("message 2 ("), "");
        EXPECT_EQ(probe.finish(test.signal), test.status);
        const auto lines = lines_of(probe.output());
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back().starts_with(test.verdict)) << lines.back();
        // The verdict ends with the elapsed time out of the 60 seconds asked for.
        EXPECT_TRUE(lines.back().ends_with(" s of 60 s")) << lines.back();
        connection->close();
    }
}

TEST(Probe, NamesWhyTheConnectionFails) {
    // There is a plain server, and a TLS server whose certificate comes from a test authority that
    // is not trusted in this test. The next block supplies a port where nothing listens.
    test_support::FeedServer plain({"--symbols", "5"});
    TempDir dir;
    const test_support::TlsTestCa ca;
    test_support::FeedServer secure([&] {
        auto args = tls_serve_args(dir, ca.issue({.ip_addresses = {"127.0.0.1"}}));
        args.insert(args.end(), {"--symbols", "5"});
        return args;
    }());
    std::uint16_t closed_port = 0;
    {
        test_support::FeedServer gone({"--symbols", "1"});
        closed_port = gone.port();
        ASSERT_EQ(gone.process().finish(SIGTERM), 0);
    }
    const std::string closed = std::to_string(closed_port);
    struct Case {
        std::string url;
        std::string last_line;  // the whole line, or its start when `starts` is set
        bool starts = false;
    };
    // The cases follow the probe's steps in order: URL parsing, name resolution, TCP, HTTP
    // handshake, then TLS. Each failure stops at the step it names.
    const Case cases[] = {
        {"http://127.0.0.1/ws", "url: scheme http is not ws or wss (a WebSocket URL starts with ws:// or wss://)"},
        {local_url(plain.port(), "http"),
         "url: scheme http is not ws or wss (a WebSocket URL starts with ws:// or wss://)"},
        {"WS://127.0.0.1/ws", "url: scheme WS is not ws or wss (schemes are lowercase: ws://)"},
        {"ws://127.0.0.1:99999/ws", "url: port 99999 is not a port number (0 to 65535)"},
        {"ws://127.0.0.1:3o106/ws", "url: port 3o106 is not a port number (0 to 65535)"},
        {"ws://[::1]abc/ws", "url: path abc/ws does not start with / (such as ws://HOST:PORT/PATH)"},
        {"ws:///ws", "url: \"ws:///ws\" names no host (such as ws://HOST:PORT/PATH)"},
        {"not a url", "url: \"not a url\" is not a URL (such as ws://HOST:PORT/PATH)"},
        {"ws://no-such-host.invalid/ws",
         "resolve: no address for no-such-host.invalid: Name or service not known (is "
         "the host name right?)"},
        {local_url(closed_port), "tcp: cannot connect to 127.0.0.1:" + closed +
                                     ": connection refused (is the server running, and on this port?)"},
        {local_url(plain.port(), "ws", "/wsx"),
         "handshake: the server answered 404 Not Found for /wsx (is the path right?)"},
        {local_url(plain.port(), "wss"),
         "tls: the server closed the connection during the TLS handshake (does the "
         "server speak TLS on this port? for a plain one use ws://)"},
        {local_url(secure.port(), "ws"),
         "handshake: the server closed the connection without answering (the port answers TLS: try wss://)"},
        {local_url(secure.port(), "wss"),
         "tls: certificate not trusted: unable to get local issuer certificate (a private CA? set SSL_CERT_FILE)"},
    };
    // Every failing case must exit with 1 and end on the line given.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.url);
        const ToolRun run = run_tool({"probe", test.url, "--seconds", "1"});
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const std::string line = last_line(run);
        if (test.starts) {
            EXPECT_TRUE(line.starts_with(test.last_line)) << run.out;
        } else {
            EXPECT_EQ(line, test.last_line) << run.out;
        }
    }
}

// The test authority is trusted only while `trust` lives. Each case issues a certificate with
// given names, and the host in the URL decides which name is checked.
TEST(Probe, TrustsAPrivateAuthorityThroughSslCertFileAndChecksTheName) {
    TempDir dir;
    const test_support::TlsTestCa ca;
    struct Case {
        test_support::TlsCertificateSpec certificate;
        std::string host;
        std::string line;  // the TLS step's line; "*" stands for the cipher suite
        int status;
    };
    // The cases cover a matching IP, a matching DNS name, an IP host against a DNS-only
    // certificate, a wildcard that does not cover localhost, and a certificate whose validity
    // ended a day ago.
    const Case cases[] = {
        {{.ip_addresses = {"127.0.0.1"}}, "127.0.0.1", "tls: TLSv1.3, *, certificate for 127.0.0.1 verified", 0},
        {{.dns_names = {"localhost"}}, "localhost", "tls: TLSv1.3, *, certificate for localhost verified", 0},
        {{.dns_names = {"feed.test"}},
         "127.0.0.1",
         "tls: certificate for another name: IP address mismatch (the certificate is for feed.test, not 127.0.0.1)",
         1},
        {{.dns_names = {"other.test", "*.other.test"}},
         "localhost",
         "tls: certificate for another name: hostname mismatch (the certificate is for other.test, *.other.test, not "
         "localhost)",
         1},
        {{.ip_addresses = {"127.0.0.1"}, .valid_from = -48h, .valid_until = -24h},
         "127.0.0.1",
         "tls: certificate expired: certificate has expired (the server's certificate is valid from *)",
         1},
    };
    const test_support::ScopedTrustStore trust(ca.certificate_pem());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        auto args = tls_serve_args(dir, ca.issue(test.certificate));
        args.insert(args.end(), {"--symbols", "5"});
        test_support::FeedServer server(args);
        const ToolRun run =
            run_tool({"probe", "wss://" + test.host + ":" + std::to_string(server.port()) + "/ws", "--seconds", "1"});
        EXPECT_EQ(run.status, test.status) << run.out;
        // A "*" splits the expected line into a prefix and a suffix that must both match, since
        // the cipher suite and validity dates vary.
        const std::size_t star = test.line.find('*');
        const auto lines = lines_of(run.out);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            if (star == std::string::npos) return line == test.line;
            return line.starts_with(test.line.substr(0, star)) && line.ends_with(test.line.substr(star + 1));
        })) << run.out;
    }
}

TEST(Probe, SaysThatTls12IsTheMinimum) {
    const test_support::TlsTestCa ca;
    // The server offers only TLS versions below 1.2, so the probe's handshake fails with a
    // protocol-version alert.
    test_support::ws_test::Server server({.tls = ca.issue({.ip_addresses = {"127.0.0.1"}}), .tls_before_1_2 = true});
    const ToolRun run = run_tool({"probe", server.url()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(last_line(run),
              "tls: tlsv1 alert protocol version (the server offers less than TLS 1.2; TLS 1.2 is the "
              "minimum)");
}

TEST(Probe, NamesWhatIsWrongWithTheServersAnswer) {
    // "{accept}" is replaced below with the answer to the request's key. The first case therefore
    // fails only on its Upgrade header, while the second case carries a fixed value that does not
    // answer the key.
    const std::string accept = "Sec-WebSocket-Accept: {accept}\r\n\r\n";
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n" + accept,
         "handshake: the server answered 101 Switching Protocols, but it does not upgrade to websocket "
         "(Upgrade: \"h2c\", Connection: \"Upgrade\")"},
        {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
         "handshake: the server answered 101 Switching Protocols, but its Sec-WebSocket-Accept does not answer "
         "the client's key"},
        {"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
         "handshake: the server answered 403 Forbidden for /feed?x=1 (the client sends no Origin, cookie or "
         "credentials)"},
        {"HTTP/1.1 301 Moved Permanently\r\nLocation: /ws\r\nContent-Length: 0\r\n\r\n",
         "handshake: the server answered 301 Moved Permanently for /feed?x=1 (a redirect to /ws, which the client does "
         "not follow)"},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 6\r\n\r\n<html>",
         "handshake: the server answered 200 OK for /feed?x=1 (a web page or a health check, not a WebSocket upgrade: "
         "is the path right?)"},
    };
    test_support::ws_test::Server server;
    for (const auto& [response, line] : cases) {
        SCOPED_TRACE(line);
        // The path and query appear in the expected lines, so the probe must report the path it
        // asked for.
        test_support::FeedProcess probe({"probe", server.url("/feed?x=1"), "--seconds", "1"});
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        // The request is read before answering, so its Sec-WebSocket-Key is known when the answer
        // is built.
        ASSERT_TRUE(connection->read_request());
        std::string answer = response;
        // 8 is the length of "{accept}". Answers without the placeholder are sent as written.
        if (auto at = answer.find("{accept}"); at != std::string::npos) {
            const auto key =
                test_support::ws_test::header_value(connection->request(), "Sec-WebSocket-Key").value_or("");
            answer.replace(at, 8, test_support::ws_test::accept_key_for(key));
        }
        connection->send_raw(answer);
        // Every malformed answer ends the probe with status 1.
        EXPECT_EQ(probe.finish(0), 1);
        const auto lines = lines_of(probe.output());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), line);
        connection->close();
    }
}

}  // namespace

}  // namespace tv::feed_tool
