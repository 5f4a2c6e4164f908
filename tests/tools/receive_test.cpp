// `tickvane-feed receive` against a scripted server: what it counts, and with
// --apply, the rows the client's feed functions leave in the state record.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/feed_process.hpp"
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
    {test_support::ws_test::op_text, R"({"type":"update","symbols":[{"sym":"X","last":1,"vol":1.5,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1}]})"},
    {test_support::ws_test::op_binary, "\xff\xfe"},
    {test_support::ws_test::op_binary, message("update", {"E"})},
    {test_support::ws_test::op_text, R"({"type":"ping"})"},
};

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
        for (const Sent& sent : script) ASSERT_TRUE(connection->send_frame(sent.opcode, sent.payload));
        // The closing handshake: the client answers, the server drops the socket.
        ASSERT_TRUE(connection->send_close(1000, ""));
        const std::optional<test_support::ws_test::Frame> reply = connection->read_frame();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->opcode, test_support::ws_test::op_close);
        connection->close();

        EXPECT_EQ(receive.finish(0), 0) << receive.error_output();
        EXPECT_EQ(receive.first_line(), counts + c.rows_suffix);
    }
}

TEST(FeedReceive, UsageErrors) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"receive"}, {"receive", "--apply"}, {"receive", "--apply", "http://127.0.0.1:1/ws"},
             {"receive", "--bogus", "ws://127.0.0.1:1/ws"}}) {
        test_support::FeedProcess receive(args);
        EXPECT_EQ(receive.finish(0), 2) << args.back();
        EXPECT_NE(receive.error_output().find("Usage: tickvane-feed receive [--apply] URL"), std::string::npos);
    }
}

}  // namespace

}  // namespace tv::feed_tool
