// `tickvane-feed serve --replay`: a recording served to every client at its
// recorded pace, a late client starting from the state so far, looping, and
// bad recordings refused before anything is served.
#include <gtest/gtest.h>

#include <signal.h>

#include <thread>
#include <variant>

#include "feed/decode/decode.hpp"
#include "recording/recording.hpp"
#include "support/feed_process.hpp"
#include "support/tls_test_certs.hpp"
#include "tool_testing.hpp"

namespace tv::feed_tool {

using namespace std::chrono_literals;

namespace {

// Base arrival time for the recordings built here; only the distances from it matter to the
// replay.
constexpr std::int64_t t0 = 1'748'874'601'250'000;

// A recording of five entries over 1.6 s, with the first update at 0.1 s and the rest from 1.5 s,
// is served; a client joining between those points must start from the rows so far as one snapshot
// and then get every later entry unchanged.
TEST(ServeReplay, ALateClientStartsFromTheStateSoFarThenGetsTheRestAsRecorded) {
    TempDir dir;
    const std::string snapshot = feed_message("snapshot", {feed_row("S1", 1), feed_row("S2", 2)});
    const std::string first_update = feed_message("update", {feed_row("S2", 2.5)});
    const std::string later_update = feed_message("update", {feed_row("S3", 3)});
    const std::string path = dir.write("session.jsonl", recording_text({
                                                            {t0, snapshot},
                                                            {t0 + 100'000, first_update},
                                                            {t0 + 1'500'000, "not json"},
                                                            {t0 + 1'500'000, later_update},
                                                            {t0 + 1'600'000, R"({"type":"ping"})"},
                                                        }));
    test_support::FeedServer server({"--replay", path});
    // All five entries count, the non-JSON one and the ping included; 1.600 s is the distance from
    // the first arrival time to the last.
    EXPECT_EQ(server.process().line_starting("replaying"),
              "replaying 5 messages over 1.600 s at speed 1, from the first client's connection");

    // The first client sees the first update, as recorded or folded into its snapshot.
    test_support::FeedClient first(server.port());
    // Reads until the first update arrives as recorded, until a snapshot already shows S2 at 2.5,
    // or until a read is not a message; any of these means the state now includes the first
    // update.
    for (test_support::FeedClient::Read read = first.read(); read.text != first_update;) {
        if (read.outcome != test_support::FeedClient::Read::message ||
            snapshot_prices(read.text) == SymbolPrices{{"S1", 1}, {"S2", 2.5}})
            break;
        read = first.read();
    }
    // Joining now, a second client starts from those rows as one snapshot.
    test_support::FeedClient late(server.port());
    // This client joins before the 1.5 s mark, so its first read is the state after the first
    // update: S1 at 1 and S2 at 2.5.
    EXPECT_EQ(snapshot_prices(late.read().text), (SymbolPrices{{"S1", 1}, {"S2", 2.5}}));
    // The 5 s wait per read covers the 1.4 s until the remaining three entries, which must come
    // byte for byte, "not json" included.
    for (const std::string& text : {std::string("not json"), later_update, std::string(R"({"type":"ping"})")}) {
        const test_support::FeedClient::Read read = late.read(5s);
        ASSERT_EQ(read.outcome, test_support::FeedClient::Read::message);
        EXPECT_EQ(read.text, text) << "sent exactly as recorded";
    }
    // The ping and "not json" leave the state alone, so after the end a new client sees only S3
    // added to the rows.
    EXPECT_EQ(server.process().line_starting("replay ended"), "replay ended after 5 messages; serving the last state");
    EXPECT_EQ(snapshot_prices(test_support::FeedClient(server.port()).read().text),
              (SymbolPrices{{"S1", 1}, {"S2", 2.5}, {"S3", 3}}))
        << "after the end, the last state";
    // SIGTERM is expected to end the server with status 0 and a last stdout line saying so.
    EXPECT_EQ(server.process().finish(SIGTERM), 0) << server.process().error_output();
    EXPECT_TRUE(server.process().output().ends_with("\nstopped by SIGTERM\n")) << server.process().output();
}

// The third line of the recording is cut in half with no newline; the server warns, plays the two
// whole lines, and the check fails on the cut line.
TEST(ServeReplay, StartsWithTheFirstClientAndPlaysUpToACutLastLine) {
    TempDir dir;
    const std::string snapshot = feed_message("snapshot", {feed_row("S1", 1)});
    const std::string update = feed_message("update", {feed_row("S1", 2)});
    const std::string cut = recording_line(t0 + 200'000, update);
    const std::string path = dir.write(
        "cut.jsonl", recording_text({{t0, snapshot}, {t0 + 100'000, update}}) + cut.substr(0, cut.size() / 2));
    test_support::FeedServer server({"--replay", path});
    // Only the two whole lines count, and their span is 100,000 µs, printed as 0.100 s.
    EXPECT_EQ(server.process().line_starting("replaying"),
              "replaying 2 messages over 0.100 s at speed 1, from the first client's connection");
    // Long past the recorded span, a first client still gets the recording from its start.
    std::this_thread::sleep_for(300ms);
    // Waiting 300 ms, three times the recorded span, shows the replay clock has not started before
    // this first client connects.
    test_support::FeedClient client(server.port());
    // A first client gets the recorded snapshot text itself.
    EXPECT_EQ(client.read().text, snapshot) << "as recorded, not a snapshot made up of it";
    EXPECT_EQ(client.read().text, update);
    EXPECT_EQ(server.process().line_starting("replay ended"), "replay ended after 2 messages; serving the last state");
    EXPECT_EQ(server.process().finish(SIGTERM), 0);
    EXPECT_TRUE(server.process().error_output().starts_with("warning: " + path + ":3: "))
        << server.process().error_output();
    EXPECT_NE(server.process().error_output().find("; the recording is played up to the line before\n"),
              std::string::npos);

    const ToolRun check = run_tool({"check", "--lines", path});
    EXPECT_EQ(check.status, 1);
    // The check also fails the cut line, on the third line of its output, as a bad recording line.
    EXPECT_TRUE(lines_of(check.out).at(2).starts_with(path + ":3: error: rejected: bad recording line: ")) << check.out;
}

// At speed 10 the 2 s between the two updates becomes 0.200 s, and looping repeats them; six
// matching reads must alternate.
TEST(ServeReplay, LoopsAtItsSpeedOverWss) {
    TempDir dir;
    const test_support::TlsTestCa ca;
    const std::string a = feed_message("update", {feed_row("A", 1)});
    const std::string b = feed_message("update", {feed_row("B", 2)});
    const std::string path = dir.write("loop.jsonl", recording_text({{t0, a}, {t0 + 2'000'000, b}}));
    auto args = tls_serve_args(dir, ca.issue({.ip_addresses = {"127.0.0.1"}}));
    args.insert(args.end(), {"--replay", path, "--speed", "10", "--loop"});
    test_support::FeedServer server(args);
    EXPECT_EQ(server.process().line_starting("replaying"),
              "replaying 2 messages over 0.200 s at speed 10, looping, from the first client's connection");

    test_support::FeedClient client(server.port(), ca.certificate_pem());
    std::vector<std::string> texts;
    // Reads that are neither of the two updates are passed over, and any read that is not a
    // message fails the test.
    while (texts.size() < 6) {
        const test_support::FeedClient::Read read = client.read(5s);
        ASSERT_EQ(read.outcome, test_support::FeedClient::Read::message);
        if (read.text == a || read.text == b) texts.push_back(read.text);
    }
    // Whichever comes first, the two alternate round after round.
    for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_NE(texts[i], texts[i - 1]) << i;
}

// Each bad recording, or a missing file, must end serve with status 1 before it writes anything to
// stdout, its error naming the file and, where there is one, the line.
TEST(ServeReplay, ABadRecordingIsRefusedBeforeAnythingIsServed) {
    TempDir dir;
    const std::string good = recording_line(t0, R"({"type":"ping"})");
    const std::pair<std::string, std::string> cases[] = {
        {good + "\n" + good + "\n{\"at\":\"soon\",\"message\":1}\n", ":3: \"at\" is not a time such as"},
        {good + "\n\n" + R"({"at":"2025-06-02T14:30:01Z","message":{"type":"ping"})" + "\n",
         ":3: expected ',' or '}' after the value of \"message\""},
        {recording_line(t0 + 1000, "x") + "\n" + good + "\n", ":2: \"at\" is earlier than on the line before"},
        {"", ": no message to replay"},
    };
    for (const auto& [content, reason] : cases) {
        SCOPED_TRACE(content);
        const std::string path = dir.write("bad.jsonl", content);
        // Listening on port 0 lets the system pick a free port, so the runs here do not collide.
        const ToolRun run = run_tool({"serve", "--listen", "127.0.0.1:0", "--replay", path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "") << "nothing served";
        // Only the start of the error is fixed: the "not a time" reason continues with an example.
        EXPECT_TRUE(run.err.starts_with("Error: " + path + reason)) << run.err;
    }
    const ToolRun missing = run_tool({"serve", "--listen", "127.0.0.1:0", "--replay", dir.file("none.jsonl")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Error: cannot read " + dir.file("none.jsonl") + ": No such file or directory\n");
}

}  // namespace

}  // namespace tv::feed_tool
