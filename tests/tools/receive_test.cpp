// `tickvane-feed receive` against a scripted server: what it counts, with
// --apply the rows the client's feed functions leave in the state record, and
// the client's connection path under it (wss, the Host header).
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "support/feed_process.hpp"
#include "support/tls_test_certs.hpp"
#include "support/ws_test_server.hpp"

namespace tv::feed_tool {

namespace {

std::string row(const std::string& sym) {
    return R"({"sym":")" + sym + R"(","last":1,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1})";
}

std::string message(const std::string& type, const std::vector<std::string>& syms) {
    std::string rows;
    for (const std::string& sym : syms) rows += (rows.empty() ? "" : ",") + row(sym);
    return R"({"type":")" + type + R"(","symbols":[)" + rows + "]}";
}

struct Sent {
    unsigned opcode;
    std::string payload;
};

// A snapshot, updates that add and replace rows, and messages the client
// drops: a rejected row, binary bytes that are not UTF-8, a feed ping. A later
// snapshot leaves only its own rows, so the count tells whether each message
// was applied in order.
const std::vector<Sent> script = {
    {test_support::ws_test::op_text, message("snapshot", {"OLD1", "OLD2"})},
    {test_support::ws_test::op_text, message("snapshot", {"A", "B", "C"})},
    {test_support::ws_test::op_text, message("update", {"C", "D"})},
    {test_support::ws_test::op_text,
     R"({"type":"update","symbols":[{"sym":"X","last":1,"vol":1.5,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1}]})"},
    {test_support::ws_test::op_binary, "\xff\xfe"},
    {test_support::ws_test::op_binary, message("update", {"E"})},
    {test_support::ws_test::op_text, R"({"type":"ping"})"},
};

// Sends `sent` on an open connection, then the closing handshake: the client
// answers, the server drops the socket.
void play(test_support::ws_test::Connection& connection, const std::vector<Sent>& sent) {
    for (const Sent& message : sent) ASSERT_TRUE(connection.send_frame(message.opcode, message.payload));
    ASSERT_TRUE(connection.send_close(1000, ""));
    const std::optional<test_support::ws_test::Frame> reply = connection.read_frame();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->opcode, test_support::ws_test::op_close);
    connection.close();
}

struct ReceiveCase {
    std::vector<std::string> options;
    std::string rows_suffix;
};

TEST(FeedReceive, CountsTheStreamAndWithApplyKeepsTheClientsRows) {
    std::size_t bytes = 0;
    for (const Sent& sent : script) bytes += sent.payload.size();
    const std::string counts = "messages " + std::to_string(script.size()) + " bytes " + std::to_string(bytes);

    for (const ReceiveCase& c : {ReceiveCase{{}, ""}, ReceiveCase{{"--apply"}, " rows 5"}}) {
        test_support::ws_test::Server server;
        std::vector<std::string> args{"receive"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(server.url());
        test_support::FeedProcess receive(args);
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(connection->accept_handshake());
        play(*connection, script);

        EXPECT_EQ(receive.finish(0), 0) << receive.error_output();
        EXPECT_EQ(receive.first_line(), counts + c.rows_suffix);
    }
}

// With --apply the session runs on worker threads while the main thread waits:
// a signal still ends it with the count of what was applied.
TEST(FeedReceive, WithApplyASignalEndsTheCountAfterWhatWasApplied) {
    const std::string snapshot = message("snapshot", {"A", "B", "C"});
    for (int signal : {SIGINT, SIGTERM}) {
        test_support::ws_test::Server server;
        test_support::FeedProcess receive({"receive", "--apply", server.url()});
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(connection->accept_handshake());
        ASSERT_TRUE(connection->send_text(snapshot));
        // Pings are answered by the read after the one that took the snapshot,
        // so the pong says the snapshot has been applied.
        ASSERT_TRUE(connection->send_ping("p"));
        const std::optional<test_support::ws_test::Frame> pong = connection->read_frame();
        ASSERT_TRUE(pong.has_value());
        EXPECT_EQ(pong->opcode, test_support::ws_test::op_pong);

        EXPECT_EQ(receive.finish(signal), 0) << receive.error_output();
        EXPECT_EQ(receive.first_line(), "messages 1 bytes " + std::to_string(snapshot.size()) + " rows 3");
    }
}

TEST(FeedReceive, ReadsWssTrustingWhatTheClientTrusts) {
    const test_support::TlsTestCa ca;
    const test_support::ScopedTrustStore trust(ca.certificate_pem());
    const std::vector<Sent> snapshot = {{test_support::ws_test::op_text, message("snapshot", {"A", "B", "C"})}};
    {
        test_support::ws_test::Server server({.tls = ca.issue({.ip_addresses = {"127.0.0.1"}})});
        test_support::FeedProcess receive({"receive", "--apply", server.url()});
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(connection->tls_ok());
        ASSERT_TRUE(connection->accept_handshake());
        play(*connection, snapshot);
        EXPECT_EQ(receive.finish(0), 0) << receive.error_output();
        EXPECT_EQ(receive.first_line(), "messages 1 bytes " + std::to_string(snapshot[0].payload.size()) + " rows 3");
    }
    // A certificate the trust store does not vouch for ends the attempt in TLS.
    test_support::ws_test::Server untrusted({.tls = test_support::make_self_signed({.ip_addresses = {"127.0.0.1"}})});
    test_support::FeedProcess receive({"receive", untrusted.url()});
    test_support::ws_test::Connection* connection = untrusted.accept();
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(connection->tls_ok());
    EXPECT_EQ(receive.finish(0), 1);
    EXPECT_EQ(receive.first_line(), "messages 0 bytes 0");
    EXPECT_EQ(receive.error_output(),
              "Error: tls: certificate not trusted: self-signed certificate (a private CA? set SSL_CERT_FILE)\n")
        << "in the words probe uses";
}

TEST(FeedReceive, KeepsTheBracketsOfAnIpv6HostInItsHostHeader) {
    const std::unique_ptr<test_support::ws_test::Server> server = test_support::ws_test::ipv6_loopback_server();
    if (!server) GTEST_SKIP() << "no IPv6 loopback here";
    test_support::FeedProcess receive({"receive", server->url()});
    test_support::ws_test::Connection* connection = server->accept();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->accept_handshake());
    EXPECT_NE(connection->request().find("\r\nHost: [::1]:" + std::to_string(server->port()) + "\r\n"),
              std::string::npos)
        << connection->request();
    play(*connection, {});
    EXPECT_EQ(receive.finish(0), 0) << receive.error_output();
    EXPECT_EQ(receive.first_line(), "messages 0 bytes 0");
}

}  // namespace

}  // namespace tv::feed_tool
