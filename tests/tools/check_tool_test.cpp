// `tickvane-feed check` run as a program, with files in a scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "decode/decode_testing.hpp"
#include "tool_testing.hpp"

namespace tv::feed {

namespace {

using feed_tool::ToolRun;

// Every test gets its own fixture and so its own scratch folder, which starts empty; files written
// in one test are never seen by another.
class CheckTool : public ::testing::Test {
protected:
    // Files land in the scratch folder under `name`, so a test can pass the same bare name to
    // check and have it resolve there.
    void write(const std::string& name, const std::string& content) { dir_.write(name, content); }

    // Runs `tickvane-feed check ARGS` in the scratch folder, standard input from `input`.
    ToolRun check(const std::vector<std::string>& args, const std::string& input = "") {
        // The subcommand has to be the first word, with the test's own arguments after it in the
        // order given.
        std::vector<std::string> words{"check"};
        words.insert(words.end(), args.begin(), args.end());
        // The tool runs with the scratch folder as its working directory, which is what makes
        // relative names such as "ping.json" work.
        return feed_tool::run_tool(words, {.input = input, .directory = dir_.path().string()});
    }

    test_support::TempDir dir_;
};

// Lines come out in argument order, one per file. The count of rows is spelt out even for a
// snapshot of 5000, and it takes the singular "row" for an update with one.
TEST_F(CheckTool, ReportsEachFile) {
    std::vector<std::string> rows;
    // Symbols S0 to S4999, so every row is distinct.
    for (int i = 0; i < 5000; ++i) rows.push_back(full_row("S" + std::to_string(i)));
    write("snapshot.json", feed_message("snapshot", rows) + "\n");
    write("ping.json", R"({"type":"ping"})");
    write("one.json", feed_message("update", {minimal_row()}));
    const ToolRun run = check({"snapshot.json", "ping.json", "one.json"});
    // Status 0 when every message is ok; stderr is printed on failure to explain it.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "snapshot.json: ok snapshot 5000 rows\nping.json: ok ping\none.json: ok update 1 row\n"
              "summary: 3 messages: 3 ok, 0 with warnings, 0 with errors\n");
    EXPECT_EQ(run.err, "");
}

// A single bad row rejects the whole file. The output gives the cause, an excerpt, the summary, a
// per-reason tally and a final "failed:" verdict.
TEST_F(CheckTool, ExplainsRejections) {
    std::vector<std::string> rows(5, minimal_row());
    // Row 4 is the fifth row when counting from zero, and the report names it as "row 4".
    rows[4] = json_object(with_member(minimal_row_members(), "vol", "1500000.0"));
    write("bad.json", feed_message("snapshot", rows));
    // The array form ["ping"] is judged as a ping just like the object form.
    write("good.json", R"(["ping"])");
    // good.json is named first and is reported first, so the output follows the command line and
    // not file names.
    const ToolRun run = check({"good.json", "bad.json"});
    // Any rejected message makes the status 1.
    EXPECT_EQ(run.status, 1);
    const std::string fault = "key \"vol\": expected an integer, found a number with a fraction";
    const std::string cause = "rejected: row 4: " + fault + " (the client drops the message and its rows)";
    EXPECT_EQ(run.out,
              "good.json: ok ping\n"
              "bad.json: error: " +
                  cause + "\n" +
                  R"(bad.json: near byte 475: ..."\"sym\":\"AAPL\",\"last\":12.5,\"vol\":1500000.0,\"hod\":13.25,)"
                  R"(\"hodc\":"...)"
                  "\n"
                  "summary: 2 messages: 1 ok, 0 with warnings, 1 with an error\n"
                  "rejected: " +
                  fault + ": 1 message (first at bad.json, row 4)\n" + "failed: bad.json: " + cause +
                  " (rejected messages: 1)\n");
}

TEST_F(CheckTool, LinesAndStandardInput) {
    // "Ping" differs from "ping" only by case and is an unknown type. Its line ends in CRLF, and
    // the verdict shows that is accepted.
    const std::string lines = std::string(R"({"type":"ping"})") + "\n\n" + R"({"type":"Ping"})" + "\r\n" +
                              feed_message("update", {minimal_row(), minimal_row("B")}) + "\n";
    const ToolRun run = check({"--lines", "-"}, lines);
    // An unknown type with no rows is only a warning, so the run still passes.
    EXPECT_EQ(run.status, 0) << "a message type the client does not know carries no rows";
    EXPECT_EQ(run.out,
              "<stdin>:1: ok ping\n"
              "<stdin>:3: warning: rejected: unknown message type \"Ping\" (the client drops it)\n"
              R"(<stdin>:3: near byte 13: "{\"type\":\"Ping\"}")"
              "\n"
              "<stdin>:4: ok update 2 rows\n"
              "summary: 3 messages: 2 ok, 1 with a warning, 0 with errors\n"
              "rejected: unknown message type \"Ping\": 1 message (first at <stdin>:3)\n"
              "ok, with warnings: <stdin>:3: rejected: unknown message type \"Ping\" (the client drops it) (unknown "
              "message types: 1)\n");

    // The last line has no newline and is still read as message 2.
    write("feed.log", "[\"ping\"]\n[\"snapshot\",[]]");
    // --lines is accepted after the file name as well as before it.
    const ToolRun file_lines = check({"feed.log", "--lines"});
    // Both messages are ok, yet the recording as a whole fails at the end because the snapshot
    // listed 0 rows.
    EXPECT_EQ(file_lines.status, 1) << "no rows listed";
    EXPECT_EQ(file_lines.out,
              "feed.log:1: ok ping\nfeed.log:2: ok snapshot 0 rows\n"
              "at the end: error: no rows came (the client would show no rows)\n"
              "summary: 2 messages: 2 ok, 0 with warnings, 0 with errors\n"
              "no rows came (the client would show no rows) (at the end)\n"
              "failed: no rows came (the client would show no rows) (no rows: 1)\n");

    // Whole-input mode names the source without a line number. Trailing whitespace after the JSON
    // is accepted. A single message prints only its judgement, with no summary.
    const ToolRun whole = check({"-"}, R"({"type":"ping"} )");
    EXPECT_EQ(whole.out, "<stdin>: ok ping\n");
}

// The verdict's status and last line for what a server developer gets wrong.
TEST_F(CheckTool, VerdictsFollowWhatTheClientWouldShow) {
    // The row is left without its closing brace so each case can append one more member before
    // closing it.
    const std::string row = R"({"sym":"AB","last":1,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1)";
    // `lines` defaults to true, so a case is checked with --lines unless it says otherwise.
    struct Case {
        std::string input;
        int status;
        std::string last_line;
        bool lines = true;
    };
    // Worked offsets are zero-based: in the UTF-8 case the `"` that opens the sym value is byte
    // 37, so \xe9 is byte 38. The same ping alone fails as a recording, since no rows came, but
    // passes as a single message.
    const Case cases[] = {
        {"", 1, "failed: <stdin>: no message (the client would show no rows) (empty inputs: 1)"},
        {"\n\n", 1, "failed: <stdin>: no message (the client would show no rows) (empty inputs: 1)"},
        {"{\"at\":\"2025-06-02T14:30:02Z\",\"message\":{\"type\":\"ping\"}}\n"
         "{\"at\":\"2025-06-02T14:30:01Z\",\"message\":{\"type\":\"ping\"}}\n",
         1,
         "failed: <stdin>:2: rejected: bad recording line: \"at\" is earlier than on the line before (rejected "
         "messages: 1)"},
        {"{\"type\":\"snapshot\",\"symbols\":[" + row + ",\"chng\":2}]}", 1,
         "failed: <stdin>:1: row 0: chng: unknown key; did you mean chg? (the Chg% column shows \"-\") (misspelt row "
         "keys: 1)"},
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
        // The case's `lines` flag picks between the recording mode and judging the whole input as
        // one message.
        const ToolRun run = test.lines ? check({"--lines", "-"}, test.input) : check({"-"}, test.input);
        EXPECT_EQ(run.status, test.status) << run.out << run.err;
        const auto out = feed_tool::lines_of(run.out);
        // This guards the `back()` below against an empty output.
        ASSERT_FALSE(out.empty());
        // Only the final line, the verdict, is compared; the lines above it are covered by other
        // tests.
        EXPECT_EQ(out.back(), test.last_line);
    }
}

// Each kind of fault in its own words, with what to write instead: the
// judgement line of one message.
TEST_F(CheckTool, EachFaultHasItsOwnWords) {
    // This row is also unclosed, for appending one more member.
    const std::string row = R"({"sym":"AB","last":1,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1)";
    // This suffix follows every rejection, whose rows are lost; misspelt keys don't carry it
    // because the message is kept.
    const std::string dropped = " (the client drops the message and its rows)";
    struct Case {
        std::string input;
        std::string line;
    };
    // Offsets point at the byte where parsing fails. In the trailing-comma case the comma is byte
    // 31 and the reported byte 32 is the "}" after it. NaN starts at byte 19, the BOM is at byte
    // 0, and the first single quote is at byte 1.
    const Case cases[] = {
        {R"({"type":"ping","x":NaN})",
         "error: rejected: invalid JSON at byte 19: NaN is not JSON (write null, or leave the key out)" + dropped},
        {"\xEF\xBB\xBF{\"type\":\"ping\"}",
         "error: rejected: invalid JSON at byte 0: a byte-order mark before the JSON (write UTF-8 without one)" +
             dropped},
        {R"({"type":"snapshot","symbols":[],})",
         "error: rejected: invalid JSON at byte 32: a comma before \"}\" (remove it)" + dropped},
        {R"({'type':'ping'})",
         "error: rejected: invalid JSON at byte 1: single quotes (JSON strings use \")" + dropped},
        {R"({"type":"update","symbols":[{"sym":"AB","last":1,"vol":1.5e6}]})",
         "error: rejected: row 0: key \"vol\": expected an integer, found 1.5e6, a number with an exponent (counts "
         "are whole numbers written in digits)" +
             dropped},
        {R"({"type":"snapshot","symbols":[)" + row + R"(,"Sector":"Tech"}]})",
         "error: row 0: Sector: unknown key; did you mean sector? (the summary's Sectors line leaves the row out)"},
        {R"({"type":"snapshot","symbols":[)" + row + R"(,"RVol":2}]})",
         "error: row 0: RVol: unknown key; did you mean rvol? (the RVol column shows \"-\")"},
        {R"({"type":"heartbeat"})", "warning: rejected: unknown message type \"heartbeat\" (the client drops it)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.input);
        // The input is read whole from stdin, so every judgement line starts with "<stdin>: ".
        const ToolRun run = check({"-"}, test.input);
        const auto out = feed_tool::lines_of(run.out);
        ASSERT_FALSE(out.empty()) << run.err;
        // The judgement is the first line of the output; excerpts and the summary follow it.
        EXPECT_EQ(out.front(), "<stdin>: " + test.line);
    }
}

// The summary counts what the lines above it said, each message once by its
// judgement and each kind of fault once a message; the verdict follows.
TEST_F(CheckTool, TheSummaryCountsWhatTheLinesSaid) {
    // The row is left unclosed for appending members; no_vol is a complete row without "vol".
    const std::string row = R"({"sym":"AB","last":1,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1)";
    const std::string no_vol = R"({"sym":"AB","last":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1})";
    const std::string update = R"({"type":"update","symbols":[)";
    const std::string input = update + row + "}]}\n" +                                 // ok
                              update + row + "}," + no_vol + "]}\n" +                  // missing vol, row 1
                              R"({"type":"heartbeat"})" + "\n" +                       // an unknown type
                              update + no_vol + "," + no_vol + "]}\n" +                // missing vol again
                              update + row + R"(,"Chg":1,"exchange":"X"}]})" + "\n" +  // misspelt and unknown
                              R"({"type":"ping","x":[1,]})" + "\n" +                   // like faults at other bytes
                              R"({"type":"ping","x":[1,2,]})" + "\n";
    const ToolRun run = check({"--lines", "-"}, input);
    const auto out = feed_tool::lines_of(run.out);
    // The counters are rebuilt from the judgement lines so the summary can be checked against what
    // was actually printed.
    std::uint64_t ok = 0, warned = 0, failed = 0;
    std::set<std::string> judged;
    for (const std::string& line : out) {
        // A location such as "<stdin>:2" has a colon with no space after it, so the first ": " is
        // where the location ends.
        const std::size_t colon = line.find(": ");
        // This skips the summary, tally and verdict lines, which don't start with a location.
        if (!line.starts_with("<stdin>:") || colon == std::string::npos) continue;
        const std::string said = line.substr(colon + 2);
        // Excerpt ("near byte") and "also:" lines aren't judgements and are skipped.
        const bool judgement = said.starts_with("ok ") || said.starts_with("warning: ") || said.starts_with("error: ");
        if (!judgement) continue;
        // A repeated location would mean a message was judged twice.
        EXPECT_TRUE(judged.insert(line.substr(0, colon)).second) << "a second judgement: " << line;
        // Each bool adds 0 or 1, so every judgement counts under exactly one heading.
        ok += said.starts_with("ok ");
        warned += said.starts_with("warning: ");
        failed += said.starts_with("error: ");
    }
    EXPECT_EQ(judged.size(), 7u) << run.out;
    const auto summary = std::find_if(out.begin(), out.end(), [](const auto& l) { return l.starts_with("summary: "); });
    ASSERT_NE(summary, out.end()) << run.out;
    // The wording is fixed for these counts: the singular "a warning" for the one warning and the
    // plural "errors" for five.
    EXPECT_EQ(*summary, "summary: 7 messages: " + std::to_string(ok) + " ok, " + std::to_string(warned) +
                            " with a warning, " + std::to_string(failed) + " with errors");
    EXPECT_EQ(std::vector<std::string>(summary + 1, out.end() - 1),
              (std::vector<std::string>{
                  "rejected: missing key \"vol\": 2 messages (first at <stdin>:2, row 1)",
                  "rejected: invalid JSON: a comma before \"]\" (remove it): 2 messages (first at <stdin>:6, byte 22)",
                  "rejected: unknown message type \"heartbeat\": 1 message (first at <stdin>:3)",
                  "Chg: unknown key; did you mean chg? (the Chg% column shows \"-\"): 1 message (first at <stdin>:5, "
                  "row 0)",
                  "exchange: unknown key (the client ignores it): 1 message (first at <stdin>:5, row 0)",
              }));
    EXPECT_TRUE(out.back().starts_with("failed: <stdin>:2: ")) << out.back();
    EXPECT_EQ(run.status, 1);
}

// The examples of check on its page are what it prints: each "$ printf"
// line gives the input, the indented lines after it the output.
TEST_F(CheckTool, ThePagesExamplesAreWhatItPrints) {
    // The page is read from the source tree, so editing its examples changes what this test
    // expects.
    std::ifstream page(std::string(TICKVANE_SOURCE_DIR) + "/docs/tickvane-feed.md");
    ASSERT_TRUE(page);
    // Only lines with exactly this indent, prefix and suffix count as examples.
    const std::string start = "    $ printf '%s\\n' ", end = " | tickvane-feed check --lines -";
    std::vector<std::string> lines;
    for (std::string line; std::getline(page, line);) lines.push_back(line);
    int examples = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with(start) || !lines[i].ends_with(end)) continue;
        ++examples;
        // The arguments, each in single or double quotes without escapes.
        const std::string words = lines[i].substr(start.size(), lines[i].size() - start.size() - end.size());
        std::string input;
        // Each argument runs from its opening quote to the next matching quote and becomes one
        // input line, as printf '%s\n' would print it. Stepping by close + 2 skips the quote and
        // the space after it: in 'a' "b", the first quote is at 0 and closes at 2, and the next
        // starts at 4.
        for (std::size_t at = 0; at < words.size();) {
            const std::size_t close = words.find(words[at], at + 1);
            ASSERT_NE(close, std::string::npos) << words;
            input += words.substr(at + 1, close - at - 1) + "\n";
            at = close + 2;
        }
        std::string shown;
        // The output ends at the first line not indented by four spaces. A following example line
        // is itself indented, so it needs an unindented line before it or it is read as output.
        for (++i; i < lines.size() && lines[i].starts_with("    "); ++i) shown += lines[i].substr(4) + "\n";
        SCOPED_TRACE(input);
        EXPECT_EQ(check({"--lines", "-"}, input).out, shown);
    }
    // This fails if the page's examples stop matching the pattern, rather than passing with
    // nothing checked.
    EXPECT_GE(examples, 2);
}

// A command line that cannot be used is 2, with a pointer to the help; a
// file that cannot be read goes wrong while running, 1.
TEST_F(CheckTool, UnusableArgumentsAndUnreadableFiles) {
    write("ping.json", R"({"type":"ping"})");
    // A missing file doesn't stop the files before it from being reported. The run ends with
    // status 1, and stderr names the missing file.
    const ToolRun missing = check({"ping.json", "missing.json"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "ping.json: ok ping\n");
    EXPECT_NE(missing.err.find("missing.json"), std::string::npos) << missing.err;

    // A folder given as a file is a failure while running (1), not a usage error.
    const ToolRun folder = check({"."});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err, "");

    // No file at all is a usage error, status 2.
    const ToolRun no_files = check({});
    EXPECT_EQ(no_files.status, 2);
    EXPECT_NE(no_files.err, "");

    // An unknown option is a usage error: nothing goes to stdout and stderr names the option.
    const ToolRun unknown = check({"--frobnicate", "ping.json"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--frobnicate"), std::string::npos);
    EXPECT_EQ(unknown.out, "");

    // --help succeeds and prints the usage on stdout.
    const ToolRun help = check({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: tickvane-feed check")) << help.out;
}

}  // namespace

}  // namespace tv::feed
