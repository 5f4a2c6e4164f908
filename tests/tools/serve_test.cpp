// `tickvane-feed serve` as a program, read by a WebSocket client through the
// client's own decoder.
#include <gtest/gtest.h>

#include <signal.h>
#include <map>
#include <set>
#include <variant>

#include "feed/decode/decode.hpp"
#include "support/feed_process.hpp"
#include "support/tls_test_certs.hpp"
#include "tickvane_version.hpp"
#include "tool_testing.hpp"

namespace tv::feed_tool {

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The decoded message, or a test failure with the decoder's reason.
feed::WsMessage decoded(const test_support::FeedClient::Read& read) {
    // A read that brought no message is a failure here. The Ping returned in its place makes the
    // caller's checks for Snapshot or Update fail, instead of the test stopping.
    if (read.outcome != test_support::FeedClient::Read::message) {
        ADD_FAILURE() << "no message: "
                      << (read.outcome == test_support::FeedClient::Read::ended ? "ended, " : "timed out") << read.text;
        return feed::Ping{};
    }
    feed::DecodeResult result = feed::decode_message(read.text);
    // The decoder gives a Rejection with a reason instead of a message. Only the first 200
    // characters of the text are logged, because a snapshot can be megabytes long.
    if (const auto* rejection = std::get_if<feed::Rejection>(&result)) {
        ADD_FAILURE() << "rejected: " << rejection->reason << " in " << read.text.substr(0, 200);
        return feed::Ping{};
    }
    return std::get<feed::WsMessage>(std::move(result));
}

// The rows of a snapshot message. Any other kind fails with its variant index and gives no rows,
// so the caller's size check fails as well.
std::vector<model::SymbolRow> snapshot_rows(const test_support::FeedClient::Read& read) {
    feed::WsMessage message = decoded(read);
    auto* snapshot = std::get_if<feed::Snapshot>(&message);
    if (!snapshot) {
        ADD_FAILURE() << "expected a snapshot, got message kind " << message.index();
        return {};
    }
    return std::move(snapshot->symbols);
}

TEST(FeedServe, SnapshotFirstThenUpdatesThatMoveLikeASession) {
    // With `--snapshot-every 0` the loop below expects only updates after the first snapshot; any
    // other kind fails the assertion on the update.
    test_support::FeedServer server({"--seed", "7", "--symbols", "500", "--interval", "100", "--snapshot-every", "0"});
    test_support::FeedClient client(server.port());

    const std::vector<model::SymbolRow> rows = snapshot_rows(client.read());
    ASSERT_EQ(rows.size(), 500u);
    std::map<std::string, model::SymbolRow> latest;
    std::set<std::string> sectors;
    int without_name = 0, not_traded = 0, without_some_optional = 0;
    for (const model::SymbolRow& row : rows) {
        // The map is keyed by symbol, so a repeated symbol would shrink it, and the size check
        // below would catch that.
        latest[row.sym] = row;
        if (row.sector) sectors.insert(*row.sector);
        without_name += !row.name;
        // A `last` of zero counts as not traded yet. Such rows are exempt from the high and volume
        // checks below.
        not_traded += row.last == 0;
        without_some_optional +=
            !row.name || !row.chg || !row.rvol || !row.float_ || !row.gap || !row.mcap || !row.sector;
        if (row.last > 0) {
            EXPECT_GE(row.hod, row.last) << row.sym;
            EXPECT_GT(row.vol, 0) << row.sym;
        }
    }
    EXPECT_EQ(latest.size(), rows.size()) << "every symbol once";
    // Seed 7 with 500 symbols must cover exactly 11 sectors.
    EXPECT_EQ(sectors.size(), 11u);
    EXPECT_GT(without_name, 0);
    EXPECT_GT(not_traded, 0);
    // Fewer than 50 of the 500 rows may lack any optional member.
    EXPECT_LT(without_some_optional, 50) << "a few rows lack optional members, not most";

    // Two seconds of updates: each changed row carries on from its previous state.
    const auto start = Clock::now();
    int updates = 0, new_highs = 0, price_moves = 0;
    // Wall-clock time bounds the loop. Each read blocks until a message arrives or the read gives
    // up, and a read that gives up fails through `decoded`.
    while (Clock::now() - start < 2s) {
        feed::WsMessage message = decoded(client.read());
        auto* update = std::get_if<feed::Update>(&message);
        ASSERT_NE(update, nullptr) << "message kind " << message.index();
        ASSERT_FALSE(update->symbols.empty());
        ++updates;
        for (const model::SymbolRow& row : update->symbols) {
            auto before = latest.find(row.sym);
            ASSERT_NE(before, latest.end()) << "unknown symbol " << row.sym;
            const model::SymbolRow& old = before->second;
            // Volume strictly rises in every row an update carries, while trade count, dollar
            // volume and high of day never fall.
            EXPECT_GT(row.vol, old.vol) << row.sym;
            EXPECT_GE(row.tc, old.tc) << row.sym;
            EXPECT_GE(row.dvol, old.dvol) << row.sym;
            EXPECT_GE(row.hod, old.hod) << row.sym;
            EXPECT_GE(row.hod, row.last) << row.sym;
            // Example: old hod 10.0 with hodc 3 and new hod 10.2 gives hodc 4; an unchanged hod
            // 10.0 keeps hodc at 3.
            EXPECT_EQ(row.hodc, old.hodc + (row.hod > old.hod ? 1 : 0)) << row.sym << ": one new high, one count";
            EXPECT_EQ(row.name, old.name) << row.sym;
            EXPECT_EQ(row.chg.has_value(), old.chg.has_value()) << row.sym << ": absent members stay absent";
            new_highs += row.hod > old.hod;
            price_moves += row.last != old.last;
            // The next update for this symbol is compared against this row.
            before->second = row;
        }
    }
    // Two seconds at a 100 ms interval is about 20 ticks, and the bounds of 10 to 30 allow for a
    // busy machine.
    EXPECT_GE(updates, 10) << "an update about every 100 ms";
    EXPECT_LE(updates, 30);
    EXPECT_GT(new_highs, 0);
    EXPECT_GT(price_moves, 0);

    ::kill(server.process().pid(), SIGTERM);
    test_support::FeedClient::Read last;
    // This drains what the server sent before it closed: at most 1000 messages, each read waiting
    // up to 5 s, stopping at the first outcome that is not a message.
    for (int i = 0; i < 1000 && (last = client.read(5s)).outcome == test_support::FeedClient::Read::message; ++i) {}
    EXPECT_EQ(last.outcome, test_support::FeedClient::Read::ended);
    // 1001 is the WebSocket close code for an endpoint going away.
    EXPECT_EQ(last.text, "closed with code 1001") << "the server said it goes away";
    // The server exits with status 0 after SIGTERM.
    EXPECT_EQ(server.process().finish(0), 0);
}

TEST(FeedServe, SameSeedSameMarket) {
    // Ticks far apart, so each client sees the market as it starts.
    const auto first_snapshot = [](const char* seed) {
        // 600000 ms is ten minutes, so no tick comes before the first read. The server is stopped
        // when the lambda returns.
        test_support::FeedServer server({"--seed", seed, "--symbols", "300", "--interval", "600000"});
        // The first message is the snapshot, compared as raw text, so the same seed must give
        // byte-identical output.
        return test_support::FeedClient(server.port()).read().text;
    };
    const std::string a = first_snapshot("42");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, first_snapshot("42"));
    // A different seed must change the market.
    EXPECT_NE(a, first_snapshot("43"));
}

TEST(FeedServe, EveryClientGetsPeriodicSnapshotsAndPings) {
    // A snapshot and a ping are each due every second, with updates every 100 ms in between.
    test_support::FeedServer server(
        {"--symbols", "200", "--interval", "100", "--snapshot-every", "1", "--ping-every", "1"});
    test_support::FeedClient first(server.port());
    test_support::FeedClient second(server.port());
    // The clients are checked one after the other, and the second one's messages wait on its
    // connection meanwhile.
    for (test_support::FeedClient* client : {&first, &second}) {
        EXPECT_EQ(snapshot_rows(client->read()).size(), 200u);
        int snapshots = 0, pings = 0;
        const auto start = Clock::now();
        // The loop ends once both a snapshot and a ping have been seen, or after 5 s. Updates in
        // between are read and ignored.
        while ((snapshots == 0 || pings == 0) && Clock::now() - start < 5s) {
            const feed::WsMessage message = decoded(client->read());
            if (const auto* snapshot = std::get_if<feed::Snapshot>(&message)) {
                EXPECT_EQ(snapshot->symbols.size(), 200u);
                ++snapshots;
            }
            pings += std::holds_alternative<feed::Ping>(message);
        }
        EXPECT_GT(snapshots, 0);
        EXPECT_GT(pings, 0);
    }
}

TEST(FeedServe, ServesWssWithItsCertificate) {
    const test_support::TlsTestCa ca;
    const test_support::TlsIdentity identity = ca.issue({.ip_addresses = {"127.0.0.1"}});
    const TempDir dir;
    std::vector<std::string> args{"--symbols", "50"};
    // `dir` is declared before `server`, so the certificate files outlive the server process.
    for (std::string& arg : tls_serve_args(dir, identity)) args.push_back(std::move(arg));
    test_support::FeedServer server(args);
    // This client trusts the test CA, which issued the server's certificate.
    test_support::FeedClient client(server.port(), ca.certificate_pem());
    EXPECT_EQ(snapshot_rows(client.read()).size(), 50u);
    // A client without the CA, connecting to the TLS port, fails to connect and throws.
    EXPECT_THROW(test_support::FeedClient{server.port()}, std::runtime_error) << "no plain WebSocket on a wss server";
    EXPECT_EQ(server.process().finish(SIGINT), 0);
}

TEST(FeedServe, DropsAClientThatStopsReading) {
    // Snapshots of about 4.4 MB a second against a backlog of 16 MiB: the
    // kernel's socket buffers fill within seconds, and then the backlog. A
    // smaller backlog would also drop a reader that fell three snapshots
    // behind, as one does on a machine whose cores the sanitizer tests share.
    test_support::FeedServer server(
        {"--symbols", "20000", "--interval", "100", "--snapshot-every", "1", "--max-backlog", "16"});
    // `stalled` never reads, so its snapshots pile up first in the kernel's buffers and then in
    // the server's backlog.
    test_support::FeedClient stalled(server.port());
    test_support::FeedClient reader(server.port());
    // The reader keeps up while the stalled client's backlog grows, until the
    // server drops that client: within seconds on an idle machine, later on a
    // loaded one, whose server sends more slowly.
    const auto start = Clock::now();
    // The server's standard error is checked after each message to `reader`, and each read also
    // keeps that client from falling behind.
    while (server.process().error_output().find("dropped client 127.0.0.1:") == std::string::npos) {
        ASSERT_LT(Clock::now() - start, 60s) << "the client that stopped reading was not dropped";
        // If the reader gets anything but a message, the test stops here rather than spinning
        // until the 60 s limit.
        ASSERT_EQ(reader.read().outcome, test_support::FeedClient::Read::message);
    }
    // What was already on its way still arrives; then the connection ends.
    test_support::FeedClient::Read read;
    const auto draining = Clock::now();
    // What the kernel already holds for `stalled` is read out for at most 20 s, until the
    // connection ends.
    while (Clock::now() - draining < 20s &&
           (read = stalled.read()).outcome == test_support::FeedClient::Read::message) {}
    EXPECT_EQ(read.outcome, test_support::FeedClient::Read::ended);
    EXPECT_EQ(reader.read().outcome, test_support::FeedClient::Read::message) << "the others are still served";
    EXPECT_EQ(server.process().finish(SIGTERM), 0);
    // The whole standard error is printed on failure so the drop line can be seen.
    EXPECT_NE(server.process().error_output().find("dropped client 127.0.0.1:"), std::string::npos)
        << server.process().error_output();
    // The reason names the 16 MiB limit given by `--max-backlog 16` above, and the option that set
    // it.
    EXPECT_NE(server.process().error_output().find(": more than 16 MiB would wait for it (--max-backlog)\n"),
              std::string::npos);
}

// One refused command: the arguments after the program name, and the message expected for them.
struct BadRun {
    std::vector<std::string> args;
    std::string message;  // the first line on standard error, after "tickvane-feed VERB: "
};

// Every verb words unusable arguments alike: the error, then a pointer to its help.
TEST(FeedServeOptions, UnusableArgumentsExitWithStatus2) {
    const BadRun runs[] = {
        {{"serve", "--symbols", "many"},
         "invalid value 'many' for '--symbols': expected a whole number from 0 to 200000"},
        {{"serve", "--symbols", "200001"},
         "invalid value '200001' for '--symbols': expected a whole number from 0 to 200000"},
        {{"serve", "--interval", "0"}, "invalid value '0' for '--interval': expected a whole number from 1 to 3600000"},
        {{"serve", "--ping-every=-1"},
         "invalid value '-1' for '--ping-every': expected a whole number from 1 to 86400"},
        {{"serve", "--listen", "localhost"},
         "invalid value 'localhost' for '--listen': expected ADDR:PORT with an IP address, such as 127.0.0.1:30106 or "
         "[::1]:0"},
        {{"serve", "--tls-cert", "cert.pem"}, "'--tls-cert' and '--tls-key' go together"},
        {{"serve", "--seed"}, "--seed needs a number"},
        {{"serve", "--listen="}, "--listen needs an address and port, ADDR:PORT"},
        {{"serve", "--frobnicate"}, "unexpected argument '--frobnicate'"},
        {{"serve", "--speed", "2"}, "'--speed' goes with '--replay'"},
        {{"serve", "--replay", "r.jsonl", "--symbols", "5"},
         "'--symbols' shapes the simulated market, which '--replay' does not use"},
        {{"probe"}, "expected one URL"},
        {{"probe", "ws://127.0.0.1/ws", "--seconds"}, "--seconds needs a value"},
        {{"probe", "ws://127.0.0.1/ws", "--seconds", "0"},
         "invalid value '0' for '--seconds': expected a whole number from 1 to 86400"},
        {{"record", "--seconds=0", "ws://127.0.0.1/ws", "r.jsonl"},
         "invalid value '0' for '--seconds': expected a whole number from 1 to 86400"},
        {{"probe", "ws://127.0.0.1/ws", "--connect-timeout="}, "--connect-timeout needs a value"},
        {{"probe", "ws://127.0.0.1/ws", "extra"}, "expected one URL"},
        {{"probe", "--verbose=yes", "ws://127.0.0.1/ws"}, "unexpected argument '--verbose=yes'"},
        {{"record", "ws://127.0.0.1/ws"}, "expected a URL and a FILE"},
        {{"receive", "--apply"}, "expected one ws:// or wss:// URL"},
        {{"check"}, "no FILE given"},
        {{"sreve"}, "unknown command 'sreve'"},
        {{}, "a COMMAND is required"},
        {{"--version", "extra"}, "unexpected argument 'extra'"},
    };
    for (const BadRun& run : runs) {
        SCOPED_TRACE(run.message);
        test_support::FeedProcess process(run.args);
        // Unusable arguments give status 2 and print nothing on standard output.
        EXPECT_EQ(process.finish(0), 2);
        EXPECT_EQ(process.output(), "");
        // The verb joins the program name only when the first argument is a verb. For no
        // arguments, the unknown "sreve" or a leading option such as `--version`, the name is
        // "tickvane-feed" alone. Example: {"probe"} must give "tickvane-feed probe: expected one
        // URL\nRun 'tickvane-feed probe --help' for usage.\n".
        const std::string name = run.args.empty() || run.args[0] == "sreve" || run.args[0].starts_with("-")
                                     ? "tickvane-feed"
                                     : "tickvane-feed " + run.args[0];
        EXPECT_EQ(process.error_output(), name + ": " + run.message + "\nRun '" + name + " --help' for usage.\n");
    }
}

TEST(FeedServeOptions, VersionAndHelp) {
    const ToolRun version = run_tool({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version line comes from the same tickvane_version the build defines.
    EXPECT_EQ(version.out, "tickvane-feed " + std::string(tickvane_version) + "\n");
    const ToolRun help = run_tool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: tickvane-feed <COMMAND>")) << help.out;
}

TEST(FeedServeOptions, StartFailuresExitWithStatus1) {
    // A running server holds a port, and a second serve is told to listen on exactly that address.
    test_support::FeedServer taken({"--symbols", "10"});
    const std::string address = "127.0.0.1:" + std::to_string(taken.port());
    test_support::FeedProcess busy({"serve", "--listen", address});
    // A failure to start gives status 1, unlike the 2 given for unusable arguments.
    EXPECT_EQ(busy.finish(0), 1);
    EXPECT_EQ(busy.error_output(), "Error: cannot listen on " + address +
                                       ": Address already in use (another program has this port: pick another with "
                                       "--listen, or port 0 for a free one)\n");

    // The paths do not exist, so loading the certificate fails; only the start of the message is
    // checked.
    test_support::FeedProcess no_cert({"serve", "--listen", "127.0.0.1:0", "--tls-cert", "/nonexistent/cert.pem",
                                       "--tls-key", "/nonexistent/key.pem"});
    EXPECT_EQ(no_cert.finish(0), 1);
    EXPECT_TRUE(no_cert.error_output().starts_with("Error: cannot load the certificate '/nonexistent/cert.pem'"))
        << no_cert.error_output();
}

}  // namespace

}  // namespace tv::feed_tool
