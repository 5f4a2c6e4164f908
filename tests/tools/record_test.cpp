// `tickvane-feed record`: every message the client would receive, written
// with its arrival time and read back exactly; from the test suite's own
// server, from the demo server over wss with a private authority, and its
// failures.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "recording/recording.hpp"
#include "support/feed_process.hpp"
#include "support/tls_test_certs.hpp"
#include "support/ws_test_server.hpp"
#include "tool_testing.hpp"

namespace tv::feed_tool {

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds since the Unix epoch from the system clock, the scale of a recorded arrival time,
// so readings taken around the recorder's run can bound the times it writes; a steady clock
// reading would not compare with them.
std::int64_t wall_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Each line that fails to parse adds a non-fatal failure naming the line and is then skipped, so
// the returned vector can be shorter than the file and a caller's size assertion also fails.
std::vector<RecordedMessage> read_recording(const std::string& path) {
    std::vector<RecordedMessage> messages;
    for (const std::string& line : lines_of(read_file(path))) {
        auto message = parse_recording_line(line);
        if (!message) {
            ADD_FAILURE() << message.error().message << " in " << line;
            continue;
        }
        messages.push_back(message.value());
    }
    return messages;
}

// The server sends six texts in different framings, plus one binary message that is not UTF-8
// before the third, then closes with code 1001; the recorder must keep all six byte for byte in
// order, leave one line for the dropped message, report on stderr and exit with status 0.
TEST(Record, KeepsEveryMessageExactlyUntilTheServerCloses) {
    TempDir dir;
    const std::string path = dir.file("session.jsonl");
    test_support::ws_test::Server server;
    // Taken before the recorder starts, so no arrival time it writes should come before it; the
    // later checks allow 1000 µs of slack either way.
    const std::int64_t before = wall_us();
    test_support::FeedProcess record({"record", server.url(), path});
    // A null connection means the recorder never connected, and nothing after this could run.
    test_support::ws_test::Connection* connection = server.accept();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->accept_handshake());
    const std::string snapshot =
        R"({"type":"snapshot","symbols":[{"sym":"AB","last":1.50,"vol":1,"hod":2,"hodc":0,"dvol":1,"tc":1,"vpm":1}]})";
    // The texts include a leading space, non-JSON and JSON spread over lines, so any reformatting
    // by the recorder would show in the exact comparisons below.
    const std::vector<std::string> texts = {snapshot,
                                            " {\"type\":\"ping\"}",
                                            "not json",
                                            "{\n  \"type\": \"ping\"\n}",
                                            R"({"type":"update","symbols":[]})",
                                            R"({"type":"ping"})"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Sent just before texts[2], this binary message leaves its line at index 2 of the
        // recording, which moves "not json" and every later text one line down.
        if (i == 2) connection->send_binary("\xff not UTF-8");
        // A binary message that is UTF-8 reaches the decoder like a text one.
        if (i == 4) {
            connection->send_binary(texts[i]);
        } else if (i == 5) {
            // The client applies a feed message in a ping's payload, and nothing else there.
            connection->send_ping("keep-alive");
            // texts[5] carried as a ping payload is the sixth kept message, while the "keep-alive"
            // ping just before it leaves no line, as the count of 6 in the summary shows.
            connection->send_ping(texts[i]);
        } else {
            connection->send_text(texts[i]);
        }
    }
    // The code 1001 and the reason "restarting" reappear word for word in the recorder's second
    // stderr line.
    connection->send_close(1001, "restarting");
    EXPECT_TRUE(connection->wait_closed());

    // A close by the server ends the recording normally, so status 0 is expected; stderr is
    // printed if it is not.
    EXPECT_EQ(record.finish(0), 0) << record.error_output();
    // Read only after the recorder has exited, so every written arrival time should be at or
    // before it, within the 1000 µs slack.
    const std::int64_t after = wall_us();
    const auto said = lines_of(record.error_output());
    // Exactly three stderr lines: where it records, how the server closed, and a summary counting
    // the 6 kept messages and the 1 skipped binary message.
    EXPECT_EQ(said, (std::vector<std::string>{
                        "recording to " + path + "; Ctrl+C stops",
                        "the server closed the connection with code 1001, reason \"restarting\"",
                        "kept 6 messages in " + path + "; skipped 1 binary message that is not UTF-8"}));

    // Six texts plus the one dropped line make seven lines; the dropped line's time must not come
    // before the line ahead of it.
    std::vector<RecordedMessage> recorded = read_recording(path);
    // The binary message that is not UTF-8 leaves a line that says so, in its place.
    ASSERT_EQ(recorded.size(), texts.size() + 1);
    EXPECT_EQ(recorded[2].dropped, "a binary message, not valid UTF-8 at byte 0");
    EXPECT_LE(recorded[1].at_us, recorded[2].at_us);
    // With the dropped line erased, recorded[i] lines up with texts[i] again for the loop below.
    recorded.erase(recorded.begin() + 2);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(recorded[i].text, texts[i]) << i;
        // Arrival times must never go backwards from line to line; the first must not fall more
        // than 1 ms before the recorder started.
        EXPECT_GE(recorded[i].at_us, i == 0 ? before - 1000 : recorded[i - 1].at_us) << i;
        EXPECT_LE(recorded[i].at_us, after + 1000) << i;
    }
    // The feed's JSON stays readable as it came; other texts are strings.
    const auto lines = lines_of(read_file(path));
    // The snapshot is valid JSON, so it is written unchanged under "message" and its line ends
    // with the raw text followed by the closing brace.
    EXPECT_TRUE(lines[0].ends_with(R"(","message":)" + snapshot + "}")) << lines[0];
    EXPECT_NE(lines[3].find(R"(","text":"not json"})"), std::string::npos) << lines[3];

    // The check reports every line; the dropped line and the non-JSON line make it fail with
    // status 1.
    const ToolRun check = run_tool({"check", "--lines", path});
    EXPECT_EQ(check.status, 1);
    const auto checked = lines_of(check.out);
    // a rejection's excerpt, then a summary of three lines and the verdict
    ASSERT_EQ(checked.size(), 12u) << check.out;
    EXPECT_EQ(checked[0], path + ":1: ok snapshot 1 row");
    EXPECT_EQ(checked[1], path + ":2: ok ping");
    EXPECT_EQ(checked[2],
              path + ":3: error: rejected: a binary message, not valid UTF-8 at byte 0 (not kept by the recorder)");
    EXPECT_TRUE(checked[3].starts_with(path + ":4: error: rejected: ")) << checked[3];
    EXPECT_EQ(checked[6], path + ":6: ok update 0 rows");
    EXPECT_TRUE(checked.back().starts_with("failed: " + path + ":3: rejected: a binary message")) << checked.back();
}

// A frame over the client's limit ends the connection before it is read; the
// recording says so in its place, and checking it fails as the client did.
TEST(Record, AFrameOverTheLimitLeavesALineThatSaysSo) {
    TempDir dir;
    const std::string path = dir.file("session.jsonl");
    test_support::ws_test::Server server;
    test_support::FeedProcess record({"record", server.url(), path});
    test_support::ws_test::Connection* connection = server.accept();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->accept_handshake());
    // The pong shows the handshake was read apart from the frame after it.
    connection->send_ping("");
    // Reading the pong confirms the recorder is already exchanging frames before the oversized
    // header arrives.
    ASSERT_TRUE(connection->read_frame());
    // Only a header is sent, announcing a 20 MiB text payload (20 << 20 bytes), above the 16 MiB
    // limit named in the dropped line; no payload follows, so the recorder has to end on the
    // header alone.
    connection->send_raw(test_support::ws_test::frame_header(test_support::ws_test::op_text, 20u << 20));
    EXPECT_TRUE(connection->wait_closed());
    // The client's limit ended the connection rather than the server, so status 1 is expected.
    EXPECT_EQ(record.finish(0), 1) << record.error_output();

    const std::vector<RecordedMessage> recorded = read_recording(path);
    // Nothing else was sent, so the dropped line is the whole recording.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].dropped, "a frame over 16 MiB, which ends the client's connection");
    const ToolRun check = run_tool({"check", "--lines", path});
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_EQ(lines_of(check.out).back(),
              "failed: " + path +
                  ":1: rejected: a frame over 16 MiB, which ends the client's connection (not kept by the recorder) "
                  "(rejected messages: 1)");
}

// The demo server serves 30 symbols over wss with a certificate from a private CA; the recorder
// runs until at least four lines are written or 20 s pass, is stopped with SIGINT, and its
// recording must pass the check.
TEST(Record, RecordsTheDemoFeedOverWssUntilInterrupted) {
    TempDir dir;
    const test_support::TlsTestCa ca;
    // The recorder trusts this test CA while trust is in scope; the wss case in
    // FailuresLeaveNoRecording has no such scope and fails on the certificate.
    const test_support::ScopedTrustStore trust(ca.certificate_pem());
    auto args = tls_serve_args(dir, ca.issue({.ip_addresses = {"127.0.0.1"}}));
    // 30 symbols is why the first checked line below must report a snapshot of 30 rows.
    args.insert(args.end(), {"--symbols", "30", "--interval", "100"});
    test_support::FeedServer server(args);
    const std::string path = dir.file("demo.jsonl");
    test_support::FeedProcess record({"record", local_url(server.port(), "wss"), path});
    // A snapshot and a few updates.
    const auto start = Clock::now();
    while (lines_of(read_file(path)).size() < 4 && Clock::now() - start < 20s) std::this_thread::sleep_for(50ms);
    // Polling stops after four lines or 20 s; an interrupt by SIGINT is expected to end the
    // recorder with status 0.
    EXPECT_EQ(record.finish(SIGINT), 0) << record.error_output();

    // Counted after the recorder has exited, so lines written between the last poll and the signal
    // are included, matching the "kept" count it prints.
    const std::size_t kept = lines_of(read_file(path)).size();
    ASSERT_GE(kept, 4u);
    EXPECT_EQ(lines_of(record.error_output()).back(),
              "kept " + std::to_string(kept) + " messages in " + path + "; stopped by SIGINT");
    const ToolRun check = run_tool({"check", "--lines", path});
    // Every line of a live demo recording is expected to pass the check, so status 0.
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(lines_of(check.out).front(), path + ":1: ok snapshot 30 rows");
}

// Each bad destination, unreachable server or wrong URL must end with status 1 and an exact
// stderr, never create the fresh file, and never touch an existing one.
TEST(Record, FailuresLeaveNoRecording) {
    TempDir dir;
    test_support::FeedServer plain({"--symbols", "5"});
    const test_support::TlsTestCa ca;
    auto args = tls_serve_args(dir, ca.issue({.ip_addresses = {"127.0.0.1"}}));
    args.insert(args.end(), {"--symbols", "5"});
    test_support::FeedServer secure(args);
    // A file that already exists must not be overwritten: its case expects "File exists", and its
    // content is compared at the end.
    const std::string existing = dir.write("existing.jsonl", "keep me\n");
    const std::string fresh = dir.file("fresh.jsonl");
    struct Case {
        std::string url;
        std::string path;
        std::string error;
    };
    // Only the first case points at the existing file; the last points into a folder that does not
    // exist; the others all use the fresh path, whose absence is checked after each run.
    const Case cases[] = {
        {local_url(plain.port()), existing, "Error: cannot create " + existing + ": File exists"},
        {local_url(secure.port(), "wss"), fresh,
         "Error: tls: certificate not trusted: unable to get local issuer certificate (a private CA? set "
         "SSL_CERT_FILE)"},
        {local_url(plain.port(), "ws", "/nowhere"), fresh,
         "handshake: Content-Type: \"text/plain\"\nhandshake: body: \"Not Found\"\n"
         "Error: handshake: the server answered 404 Not Found for /nowhere (is the path right?)"},
        {"https://127.0.0.1/ws", fresh,
         "Error: url: scheme https is not ws or wss (a WebSocket URL starts with ws:// or wss://)"},
        {local_url(plain.port()), dir.file("missing/folder.jsonl"),
         "Error: cannot create " + dir.file("missing/folder.jsonl") + ": No such file or directory"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.url);
        const ToolRun run = run_tool({"record", test.url, test.path});
        EXPECT_EQ(run.status, 1);
        // stderr must match exactly, including the handshake diagnostic lines the 404 case prints
        // before its "Error:" line.
        EXPECT_EQ(run.err, test.error + "\n");
        // Checked after every case, so any single run that created the fresh file fails here.
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
    EXPECT_EQ(read_file(existing), "keep me\n");
}

}  // namespace

}  // namespace tv::feed_tool
