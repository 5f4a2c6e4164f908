// `tickvane-feed check` run as a program, with files in a scratch folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/decode_testing.hpp"
#include "tool_testing.hpp"

namespace tv::feed {

namespace {

using feed_tool::ToolRun;

class CheckTool : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& content) { dir_.write(name, content); }

    // Runs `tickvane-feed check ARGS` in the scratch folder, standard input from `input`.
    ToolRun check(const std::vector<std::string>& args, const std::string& input = "") {
        std::vector<std::string> words{"check"};
        words.insert(words.end(), args.begin(), args.end());
        return feed_tool::run_tool(words, {.input = input, .directory = dir_.path().string()});
    }

    test_support::TempDir dir_;
};

TEST_F(CheckTool, ReportsEachFile) {
    std::vector<std::string> rows;
    for (int i = 0; i < 5000; ++i) rows.push_back(full_row("S" + std::to_string(i)));
    write("snapshot.json", feed_message("snapshot", rows) + "\n");
    write("ping.json", R"({"type":"ping"})");
    write("one.json", feed_message("update", {minimal_row()}));
    const ToolRun run = check({"snapshot.json", "ping.json", "one.json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "snapshot.json: ok snapshot 5000 rows\nping.json: ok ping\none.json: ok update 1 row\n"
              "summary: 3 messages, 3 decoded, 0 rejected, 0 warnings\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CheckTool, ExplainsRejections) {
    std::vector<std::string> rows(5, minimal_row());
    rows[4] = json_object(with_member(minimal_row_members(), "vol", "1500000.0"));
    write("bad.json", feed_message("snapshot", rows));
    write("good.json", R"(["ping"])");
    const ToolRun run = check({"good.json", "bad.json"});
    EXPECT_EQ(run.status, 1);
    const std::string reason = "row 4: key \"vol\": expected an integer, found a number with a fraction";
    EXPECT_EQ(run.out,
              "good.json: ok ping\n"
              "bad.json: rejected: " +
                  reason + "\n" +
                  R"(bad.json: near byte 475: ..."\"sym\":\"AAPL\",\"last\":12.5,\"vol\":1500000.0,\"hod\":13.25,)"
                  R"(\"hodc\":"...)"
                  "\n"
                  "summary: 2 messages, 1 decoded, 1 rejected, 0 warnings\n"
                  "rejected 1 time: " +
                  reason + "\n" + "failed: bad.json: rejected: " + reason +
                  " (the client drops the message and its rows) (rejected messages: 1)\n");
}

TEST_F(CheckTool, LinesAndStandardInput) {
    const std::string lines = std::string(R"({"type":"ping"})") + "\n\n" + R"({"type":"Ping"})" + "\r\n" +
                              feed_message("update", {minimal_row(), minimal_row("B")}) + "\n";
    const ToolRun run = check({"--lines", "-"}, lines);
    EXPECT_EQ(run.status, 0) << "a message type the client does not know carries no rows";
    EXPECT_EQ(run.out,
              "<stdin>:1: ok ping\n"
              "<stdin>:3: rejected: unknown message type \"Ping\"\n"
              R"(<stdin>:3: near byte 13: "{\"type\":\"Ping\"}")"
              "\n"
              "<stdin>:4: ok update 2 rows\n"
              "summary: 3 messages, 2 decoded, 1 rejected, 0 warnings\n"
              "rejected 1 time: unknown message type \"Ping\"\n"
              "ok, with warnings: <stdin>:3: rejected: unknown message type \"Ping\" (the client drops it) (unknown "
              "message types: 1)\n");

    write("feed.log", "[\"ping\"]\n[\"snapshot\",[]]");
    const ToolRun file_lines = check({"feed.log", "--lines"});
    EXPECT_EQ(file_lines.status, 1) << "no rows listed";
    EXPECT_EQ(file_lines.out,
              "feed.log:1: ok ping\nfeed.log:2: ok snapshot 0 rows\n"
              "summary: 2 messages, 2 decoded, 0 rejected, 0 warnings\n"
              "failed: no rows came (the client would show no rows) (no rows: 1)\n");

    const ToolRun whole = check({"-"}, R"({"type":"ping"} )");
    EXPECT_EQ(whole.out, "<stdin>: ok ping\n");
}

// The verdict's status and last line for what a server developer gets wrong.
TEST_F(CheckTool, VerdictsFollowWhatTheClientWouldShow) {
    const std::string row = R"({"sym":"AB","last":1,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1)";
    struct Case {
        std::string input;
        int status;
        std::string last_line;
        bool lines = true;
    };
    const Case cases[] = {
        {"", 1, "failed: <stdin>: no message (the client would show no rows) (empty inputs: 1)"},
        {"\n\n", 1, "failed: <stdin>: no message (the client would show no rows) (empty inputs: 1)"},
        {"{\"at\":\"2025-06-02T14:30:02Z\",\"message\":{\"type\":\"ping\"}}\n"
         "{\"at\":\"2025-06-02T14:30:01Z\",\"message\":{\"type\":\"ping\"}}\n",
         1,
         "failed: <stdin>:2: rejected: bad recording line: \"at\" is earlier than on the line before (rejected "
         "messages: 1)"},
        {"{\"type\":\"snapshot\",\"symbols\":[" + row + ",\"chng\":2}]}", 1,
         "failed: <stdin>:1: row 0: chng: unknown key; did you mean chg? (the client shows \"-\" for chg) (misspelt "
         "row keys: 1)"},
        {"{\"type\":\"snapshot\",\"symbols\":[" + row + ",\"exchange\":\"X\"}]}", 0,
         "ok, with warnings: <stdin>:1: row 0: exchange: unknown key (the client ignores it) (unknown row keys: 1)"},
        {"{\"type\":\"heartbeat\"}\n{\"type\":\"snapshot\",\"symbols\":[" + row + "}]}", 0,
         "ok, with warnings: <stdin>:1: rejected: unknown message type \"heartbeat\" (the client drops it) (unknown "
         "message types: 1)"},
        {"{\"type\":\"snapshots\",\"symbols\":[" + row + "}]}", 1,
         "failed: <stdin>:1: rejected: unknown message type \"snapshots\" (the client drops the message and its rows) "
         "(rejected messages: 1)"},
        {"{\"type\":\"snapshot\",\"symbols\":[{\"sym\":\"\xe9\"}]}", 1,
         "failed: <stdin>: rejected: not valid UTF-8 at byte 38 (rejected messages: 1)", false},
        // A recording the client would list no row from.
        {"{\"type\":\"ping\"}", 1, "failed: no rows came (the client would show no rows) (no rows: 1)"},
        {"{\"type\":\"snapshot\",\"symbols\":[" + row + "}]}\n{\"type\":\"update\",\"symbols\":[" +
             R"({"sym":"AB","last":0,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1}]})",
         1, "failed: stored 1 row, none listed: every last is 0 (the client lists no row) (no rows listed: 1)"},
        // Judged as a message, not a recording: a ping is fine.
        {"{\"type\":\"ping\"}", 0, "<stdin>: ok ping", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.input);
        const ToolRun run = test.lines ? check({"--lines", "-"}, test.input) : check({"-"}, test.input);
        EXPECT_EQ(run.status, test.status) << run.out << run.err;
        const auto out = feed_tool::lines_of(run.out);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), test.last_line);
    }
}

TEST_F(CheckTool, UnusableArgumentsAndUnreadableFiles) {
    write("ping.json", R"({"type":"ping"})");
    const ToolRun missing = check({"ping.json", "missing.json"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "ping.json: ok ping\n");
    EXPECT_NE(missing.err.find("missing.json"), std::string::npos) << missing.err;

    const ToolRun folder = check({"."});
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err, "");

    const ToolRun no_files = check({});
    EXPECT_EQ(no_files.status, 2);
    EXPECT_NE(no_files.err, "");

    const ToolRun unknown = check({"--frobnicate", "ping.json"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--frobnicate"), std::string::npos);
    EXPECT_EQ(unknown.out, "");

    const ToolRun help = check({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: tickvane-feed check")) << help.out;
}

}  // namespace

}  // namespace tv::feed
