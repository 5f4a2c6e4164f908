// The verbs that connect (probe, record, receive) take arguments, URLs, time
// limits and signals the same way: 2 for unusable arguments, 1 for a URL the
// client would not use or an attempt that fails, the step named either way.
#include <gtest/gtest.h>

#include <signal.h>

#include "support/feed_process.hpp"
#include "support/ws_test_server.hpp"
#include "tool_testing.hpp"

namespace tv::feed_tool {

namespace {

// `verb ARGS URL`, with a FILE to record into for record.
std::vector<std::string> verb_args(const std::string& verb, std::vector<std::string> args, const std::string& url,
                                   const TempDir& dir) {
    args.insert(args.begin(), verb);
    args.push_back(url);
    if (verb == "record") args.push_back(dir.file("r" + std::to_string(args.size()) + ".jsonl"));
    return args;
}

// What a verb says last: probe on standard output, the others on standard error.
std::string last_said(const std::string& verb, const std::string& out, const std::string& err) {
    const auto lines = lines_of(verb == "probe" ? out : err);
    return lines.empty() ? "" : lines.back();
}

TEST(VerbShape, ArgumentsAndUrlsGiveTheSameStatusInEveryVerb) {
    TempDir dir;
    // The URL is checked whole before any step on the network, though the
    // client looks at the scheme only once connected.
    test_support::ws_test::Server listening;
    struct Case {
        std::vector<std::string> options;
        std::string url;
        int status;
        std::string said;  // the last line, "Error: " left out
    };
    const Case cases[] = {
        {{"--bogus"}, "ws://127.0.0.1:1/ws", 2, "Run 'tickvane-feed VERB --help' for usage."},
        {{"--seconds", "soon"}, "ws://127.0.0.1:1/ws", 2, "Run 'tickvane-feed VERB --help' for usage."},
        {{"--connect-timeout=0"}, "ws://127.0.0.1:1/ws", 2, "Run 'tickvane-feed VERB --help' for usage."},
        {{},
         local_url(listening.port(), "http"),
         1,
         "url: scheme http is not ws or wss (a WebSocket URL starts with ws:// or wss://)"},
        {{}, "ws://127.0.0.1:99999/ws", 1, "url: port 99999 is not a port number (0 to 65535)"},
    };
    for (const std::string verb : {"probe", "record", "receive"}) {
        for (const Case& test : cases) {
            const auto args = verb_args(verb, test.options, test.url, dir);
            SCOPED_TRACE(testing::PrintToString(args));
            const ToolRun run = run_tool(args);
            EXPECT_EQ(run.status, test.status) << run.out << run.err;
            std::string said = test.said;
            if (const auto at = said.find("VERB"); at != std::string::npos) said.replace(at, 4, verb);
            std::string last = last_said(test.status == 2 ? "" : verb, run.out, run.err);
            if (last.starts_with("Error: ")) last.erase(0, 7);
            EXPECT_EQ(last, said);
            if (verb == "probe" && test.status == 1) {
                EXPECT_EQ(lines_of(run.out).size(), 1u) << "a step before the URL was checked:\n" << run.out;
            }
        }
    }
}

// A server that accepts the connection and never answers the request: the
// time limit ends every verb, and so does a signal, each naming the step.
TEST(VerbShape, ASilentHandshakeEndsAtTheTimeLimitOrASignal) {
    TempDir dir;
    test_support::ws_test::Server server;
    for (const std::string verb : {"probe", "record", "receive"}) {
        for (const int signal : {0, SIGINT, SIGTERM}) {
            SCOPED_TRACE(verb + " " + std::to_string(signal));
            // A signal comes well before the limit, however busy the machine.
            const std::string limit = signal == 0 ? "1" : "60";
            test_support::FeedProcess process(verb_args(verb, {"--connect-timeout", limit}, server.url(), dir));
            test_support::ws_test::Connection* connection = server.accept();
            ASSERT_NE(connection, nullptr);
            ASSERT_TRUE(connection->read_request());
            EXPECT_EQ(process.finish(signal), 1);
            std::string last = last_said(verb, process.output(), process.error_output());
            if (last.starts_with("Error: ")) last.erase(0, 7);
            EXPECT_EQ(last, signal == 0 ? "handshake: no answer to the handshake within 1 s"
                                        : "handshake: interrupted while waiting for an answer to the handshake");
            connection->close();
        }
    }
}

}  // namespace

}  // namespace tv::feed_tool
