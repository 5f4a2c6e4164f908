// `tickvane-feed check` judging as the client does: its size limit read in
// bounded memory, unknown row keys as warnings, an excerpt around each fault,
// rejections counted by reason, and each verdict as its line arrives.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include "support/feed_process.hpp"
#include "tool_testing.hpp"

namespace tv::feed_tool {

using namespace std::chrono_literals;

namespace {

// good_row and bad_row differ only in "vol": 1.5 is a fraction where an integer is required.
const std::string good_row = R"({"sym":"AB","last":1,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1})";
const std::string bad_row = R"({"sym":"AB","last":1,"vol":1.5,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1})";

// `check ARGS` with `input` on standard input.
ToolRun check_input(const std::vector<std::string>& args, std::string_view input) {
    std::vector<std::string> words{"check"};
    words.insert(words.end(), args.begin(), args.end());
    test_support::FeedProcess process(words, true);
    process.write_input(input);
    process.close_input();
    ToolRun run;
    run.status = process.finish(0);
    run.out = process.output();
    run.err = process.error_output();
    return run;
}

// The largest resident size of any child waited for so far, in MiB.
long children_peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB.
    return usage.ru_maxrss / 1024;
}

TEST(CheckVerdicts, AMessageOverTheClientsLimitIsRejectedInBoundedMemory) {
    const std::string start = R"({"type":"ping","pad":")";
    const std::string chunk(1 << 20, 'x');
    constexpr int chunks = 300;
    // With a 22-byte start and two closing bytes, the total is 22 + 300 × 1048576 + 2 = 314572824
    // bytes.
    const std::size_t total = start.size() + chunks * chunk.size() + 2;
    for (const bool lines : {false, true}) {
        SCOPED_TRACE(lines ? "--lines" : "whole input");
        test_support::FeedProcess process({"check", lines ? "--lines" : "-", "-"}, true);
        process.write_input(start);
        for (int i = 0; i < chunks; ++i) process.write_input(chunk);
        process.write_input("\"}");
        // In --lines mode a second message follows, to show reading carries on after the oversized
        // line.
        if (lines) process.write_input("\n{\"type\":\"ping\"}\n");
        process.close_input();
        // The generous timeout covers pushing 300 MiB through a pipe.
        EXPECT_EQ(process.finish(0, 60s), 1) << process.error_output();
        const std::string where = lines ? "<stdin>:1" : "<stdin>";
        const std::string rejected = where + ": error: rejected: the message is " + std::to_string(total) +
                                     " bytes, over the client's limit of 64 MiB (67108864 bytes)";
        const auto out = lines_of(process.output());
        ASSERT_FALSE(out.empty()) << process.output();
        EXPECT_EQ(out.front(), rejected);
        if (lines) {
            EXPECT_EQ(out.at(1), "<stdin>:2: ok ping") << "the next line is read on";
        }
        // The sanitizers' own memory comes on top of the 64 MiB held; 300 MiB would be far over.
        EXPECT_LT(children_peak_mib(), 200) << "held whole";
    }
}

// "Chg" is in both rows and so is reported once with "(in 2 rows)"; later faults follow as "also:"
// lines. "volume" has a nearest key but is still counted as unknown, since the client ignores it.
TEST(CheckVerdicts, UnknownRowKeysAreNamedWithTheNearestKnownKey) {
    const std::string row = R"({"sym":"AB","last":1,"Chg":2,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1,)";
    const ToolRun run =
        check_input({"-"}, feed_message("update", {row + R"("sectr":"Tech"})", row + R"("volume":5})"}));
    // A misspelt key of a shown column is an error, so the status is 1.
    EXPECT_EQ(run.status, 1) << "chg and sector would show as -";
    EXPECT_EQ(
        run.out,
        "<stdin>: error: row 0: Chg: unknown key; did you mean chg? (in 2 rows) (the Chg% column shows \"-\")\n"
        "<stdin>: also: row 0: sectr: unknown key; did you mean sector? (the summary's Sectors line leaves the row "
        "out)\n"
        "<stdin>: also: row 1: volume: unknown key; did you mean vol? (the client ignores it)\n"
        "failed: <stdin>: row 0: Chg: unknown key; did you mean chg? (in 2 rows) (the Chg% column shows \"-\") "
        "(misspelt row keys: 2, unknown row keys: 1)\n");
}

TEST(CheckVerdicts, RejectionsShowTheFaultAndAreCountedByReason) {
    const std::string bad = feed_message("update", {good_row, bad_row});
    const std::string input = bad + "\n" + bad + "\n{\"type\":\"ping\"}\n" + bad + "\n";
    const std::string fault = "key \"vol\": expected an integer, found a number with a fraction";
    const std::string cause = "rejected: row 1: " + fault + " (the client drops the message and its rows)";
    const ToolRun lines = check_input({"--lines", "-"}, input);
    EXPECT_EQ(lines.status, 1);
    const auto out = lines_of(lines.out);
    // Ten lines: a judgement and an excerpt for each of the 3 bad messages, the ping, the summary,
    // the tally and the verdict.
    ASSERT_EQ(out.size(), 10u) << lines.out;
    EXPECT_EQ(out[0], "<stdin>:1: error: " + cause);
    EXPECT_EQ(out[1], R"(<stdin>:1: near byte 129: ...",\"vpm\":1},{\"sym\":\"AB\",\"last\":1,\"vol\":1.5,\"hod\":1,)"
                      R"(\"hodc\":0,"...)");
    EXPECT_EQ(out[4], "<stdin>:3: ok ping");
    EXPECT_EQ(out[7], "summary: 4 messages: 1 ok, 0 with warnings, 3 with errors");
    EXPECT_EQ(out[8], "rejected: " + fault + ": 3 messages (first at <stdin>:1, row 1)");
    EXPECT_EQ(out[9], "failed: <stdin>:1: " + cause + " (rejected messages: 3)");

    const ToolRun whole = check_input({"-"}, input);
    EXPECT_EQ(whole.status, 1);
    const auto whole_out = lines_of(whole.out);
    ASSERT_GE(whole_out.size(), 2u);
    // As one message, the four lines fail, and the second-last line suggests --lines.
    EXPECT_EQ(whole_out[whole_out.size() - 2],
              "<stdin>: the input has 4 lines; to check one message per line, use --lines");
}

TEST(CheckVerdicts, LinesShowEachVerdictAsItsLineArrives) {
    test_support::FeedProcess process({"check", "--lines", "-"}, true);
    process.write_input("{\"type\":\"ping\"}\n");
    EXPECT_EQ(process.first_line(10s), "<stdin>:1: ok ping") << "before the input ends";
    process.write_input("{\"type\":\"ping\",\"cut");
    process.close_input();
    EXPECT_EQ(process.finish(0), 1);
}

// A signal stops check at the next line: the summary so far, then the
// verdict on what was read, whose last line names what was stopped.
TEST(CheckVerdicts, ASignalGivesTheSummarySoFar) {
    struct Case {
        int signal;
        std::string second;  // the second line of input
        int status;
        std::string last;
    };
    const Case cases[] = {
        {SIGINT, "{\"type\":\"update\",\"symbols\":[" + good_row + "]}", 0,
         "stopped by SIGINT while reading <stdin> after line 2"},
        {SIGTERM, "{\"type\":\"update\",\"symbols\":[" + bad_row + "]}", 1,
         "failed: <stdin>:2: rejected: row 0: key \"vol\": expected an integer, found a number with a fraction (the "
         "client drops the message and its rows) (rejected messages: 1); stopped by SIGTERM while reading <stdin> "
         "after line 2"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.last);
        test_support::FeedProcess process({"check", "--lines", "-"}, true);
        process.write_input("{\"type\":\"ping\"}\n" + test.second + "\n");
        ASSERT_NE(process.line_starting("<stdin>:2: ", 10s), "");
        // The signal is sent through finish(), and the exit status reflects the verdict on what
        // was read.
        EXPECT_EQ(process.finish(test.signal), test.status);
        const auto out = lines_of(process.output());
        ASSERT_GE(out.size(), 2u) << process.output();
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& line) {
            return line.starts_with("summary: 2 messages: ");
        })) << process.output();
        EXPECT_EQ(out.back(), test.last);
    }
}

}  // namespace

}  // namespace tv::feed_tool
