// Scripted servers, each making one mistake a server developer makes, met
// twice: by `probe`, and by the client's own feed functions on its runtime,
// as `receive --apply` runs them. Probe's status must be 0 exactly when the
// client's screen at the end is right: a live "● Connected" status with no
// count and no quiet, over rows some tab lists, which are the server's rows
// shown in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "client/attempt_report.hpp"
#include "client/probe.hpp"
#include "client/session_run.hpp"
#include "feed/connect/feed_url.hpp"
#include "model/app.hpp"
#include "model/get_rows.hpp"
#include "model/tabs.hpp"
#include "support/ws_test_server.hpp"
#include "tool_testing.hpp"
#include "view/status_lead.hpp"

namespace tv::feed_tool {

using namespace std::chrono_literals;

namespace {

using test_support::ws_test::Connection;
namespace ws_test = test_support::ws_test;

// Two rows with every member the client's screen shows for them.
const std::string row_a = R"({"sym":"AB","last":1,"chg":1.5,"vol":1,"hod":1,"hodc":0,"dvol":1,"tc":1,"vpm":1})";
// Unlike row_a, every value differs and chg is negative, so the client has to hold two distinct
// rows rather than one row written twice.
const std::string row_b = R"({"sym":"CD","last":2,"chg":-1,"vol":2,"hod":2,"hodc":0,"dvol":2,"tc":2,"vpm":2})";
// Both rows in one snapshot: a client that applied it holds 2 rows, the row count most mistakes
// below expect.
const std::string snapshot = R"({"type":"snapshot","symbols":[)" + row_a + "," + row_b + "]}";
// Only AB, so a case whose client ends with 1 row shows the rows came from this message and not
// from `snapshot`.
const std::string short_snapshot = R"({"type":"snapshot","symbols":[)" + row_a + "]}";

// `run` with argv made of `args`, its standard output and error captured.
struct Captured {
    // run_probe's return value; the test compares `status == 0` against the client's screen.
    int status = 0;
    // Standard output split by lines_of; only the last line is checked against Mistake::last_line.
    std::vector<std::string> lines;
    std::vector<std::string> trace;  // standard error
};
// `args` is taken by value because argv holds pointers into its strings' buffers, so they must
// outlive run_probe; argc comes from argv.size() and no null entry is appended.
Captured probe_in_process(std::vector<std::string> args, const std::function<void()>& serve) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // Both captures start before run_probe is launched on its own thread, so nothing it writes
    // escapes them.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Probe runs on another thread because `serve` blocks this one accepting and scripting the
    // server side; the two must run at once or each would wait on the other.
    auto status = std::async(std::launch::async, [&] { return run_probe(static_cast<int>(argv.size()), argv.data()); });
    serve();
    Captured captured;
    // get() waits for probe to return, so all its output is written before the captured text is
    // taken.
    captured.status = status.get();
    captured.trace = lines_of(testing::internal::GetCapturedStderr());
    captured.lines = lines_of(testing::internal::GetCapturedStdout());
    return captured;
}

// What the client holds after the same script, fed on its runtime as its
// feed task feeds it.
struct Held {
    std::size_t rows = 0;
    // A row whose chg has no value shows "-" in the Chg% column; the screen check needs this to
    // equal `rows`.
    std::size_t rows_with_chg = 0;
    double ab_last = 0;   // the last price of the row AB
    bool live = false;    // the connection was still open when the time was up
    std::string status;   // the status line's words at the end
    bool listed = false;  // some tab lists a row
};

// A clock 40 times faster than the steady clock: a second of reading is 40
// seconds of the feed's time, so that a quiet feed shows within it.
model::TimePoint fast_clock() {
    // `start` is fixed at the first call. Each later reading is start plus 40 times the steady
    // time elapsed, so 1 s after the first call returns start + 40 s.
    static const auto start = std::chrono::steady_clock::now();
    return start + (std::chrono::steady_clock::now() - start) * 40;
}
// Mirrors probe_in_process, but runs the client's observed session against the same script and
// reads back what its state shows at the end.
Held client_in_process(const std::string& url, std::chrono::seconds reading, model::Clock clock,
                       const std::function<void()>& serve) {
    auto app = std::make_shared<model::SharedApp>();
    app->app = model::App::create(50);
    // Both the feed (through the shared app) and the final status_lead read use this clock, so a
    // fast clock makes the feed look quiet at the end.
    app->clock = clock;
    auto runtime = feed::Runtime::create();
    EXPECT_TRUE(runtime);
    // A failed runtime is recorded by EXPECT_TRUE above; the default Held has live false, so the
    // screen counts as wrong.
    if (!runtime) return {};
    // The report records whether the attempt opened a connection; it is read into `live` once the
    // run ends.
    AttemptReport report(*feed::parse_feed_url(url), nullptr);
    auto run = std::async(std::launch::async, [&] {
        // The connect timeout of 1 s and the reading time match probe's `--connect-timeout 1` and
        // `--seconds`, so both get the same window on the script.
        return run_observed_session(*runtime.value(), url, report, {.connect = 1s, .reading = reading}, app);
    });
    serve();
    const SessionRun ended = run.get();
    Held held;
    // A session that never opened, or stopped reading before its time was up (a close or a dropped
    // connection), counts as not live.
    held.live = report.opened() && ended.read_whole_time;
    // The status is evaluated at clock() after the run, so with the fast clock a feed that went
    // silent has had tens of seconds of feed time to be shown as quiet.
    held.status = view::status_lead(app->app.feed, clock()).text;
    // count_rows counts for the current view.tab, so every tab is selected in turn; one tab with
    // any row makes `listed` true. The view is left on the last tab.
    for (std::uint64_t tab = 0; tab < model::TABS.size(); ++tab) {
        app->app.view.tab = tab;
        held.listed = held.listed || model::count_rows(app->app) > 0;
    }
    for (const model::SymbolRow& row : app->app.rows) {
        ++held.rows;
        held.rows_with_chg += row.chg.has_value() ? 1 : 0;
        // Only AB is compared, against Mistake::ab_last; a dropped update leaves its last at the
        // snapshot's 1.
        if (row.sym == "AB") held.ab_last = row.last;
    }
    return held;
}

// Sends a 101 that agrees to permessage-deflate, which the client never offered.
void accept_with_deflate(Connection& c) {
    c.read_request();
    const auto key = ws_test::header_value(c.request(), "Sec-WebSocket-Key").value_or("");
    c.send_raw(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
        ws_test::accept_key_for(key) + "\r\nSec-WebSocket-Extensions: permessage-deflate\r\n\r\n");
}

// Aggregate filled positionally by the table below, so the field order here is the order of its
// braces; e.g. `2, 1, false, 1, true` means 2 rows, AB's last 1, no TLS question, 1 second, fast
// clock.
struct Mistake {
    std::string behaviour;
    std::function<void(Connection&)> act;  // after the connection was accepted
    int status;
    std::string last_line;  // probe's; one ending in "..." is the line's start
    std::size_t rows;       // the rows the client holds at the end
    double ab_last = 1;     // the last price of AB that the server meant the client to show
    // The attempt's failure makes the tool ask the port whether it speaks TLS,
    // on a connection of its own.
    bool asked_for_tls = false;
    int seconds = 1;          // how long probe and the client read
    bool fast_clock = false;  // the feed's time runs 40 times faster
};

TEST(ProbeVerdict, FailsExactlyWhenTheClientsScreenWouldBeWrong) {
    // Accepts a valid handshake and nothing more: the common start of most scripts.
    const auto opened = [](Connection& c) { c.accept_handshake(); };
    // Waits for the client's side to close, so a script does not end while the client is still
    // answering the close.
    const auto closes = [](Connection& c, std::uint16_t code, std::string_view reason) {
        c.send_close(code, reason);
        c.wait_closed();
    };
    // `chng` stands in place of `chg`, so the client stores AB without chg: rows is 1 but
    // rows_with_chg is 0.
    const std::string misspelt = R"({"type":"snapshot","symbols":[)" +
                                 std::string(R"({"sym":"AB","last":1,"chng":1.5,"vol":1,"hod":1,"hodc":0,"dvol":1,)"
                                             R"("tc":1,"vpm":1}]})");
    // Every key the client needs is present, plus `exchange`; probe only warns, so status stays 0.
    const std::string extra_key = R"({"type":"update","symbols":[{"sym":"AB","last":1,"chg":1.5,"vol":1,"hod":1,)"
                                  R"("hodc":0,"dvol":1,"tc":1,"vpm":1,"exchange":"X"}]})";
    // `vol` is 1.5 where an integer is expected and `last` is 9. The case expects AB at 9, but the
    // client drops the message, leaving 1, so the screen is wrong and probe must fail.
    const std::string bad_row = R"({"type":"update","symbols":[{"sym":"AB","last":9,"chg":1.5,"vol":1.5,"hod":1,)"
                                R"("hodc":0,"dvol":1,"tc":1,"vpm":1}]})";
    const Mistake mistakes[] = {
        {"sends a snapshot and stays open",
         [&](Connection& c) {
             opened(c);
             c.send_text(snapshot);
         },
         0, "ok: connected, and every message decoded", 2},
        {"misspells an optional key",
         [&](Connection& c) {
             opened(c);
             c.send_text(misspelt);
         },
         1,
         "failed: message 1: row 0: chng: unknown key; did you mean chg? (the Chg% column shows \"-\") "
         "(misspelt row keys: 1)",
         1},
        {"adds a key the client does not know beside the ones it needs",
         [&](Connection& c) {
             opened(c);
             c.send_text(snapshot);
             c.send_text(extra_key);
         },
         0, "ok, with warnings: message 2: row 0: exchange: unknown key (the client ignores it) (unknown row keys: 1)",
         2},
        {"sends only feed pings",
         [&](Connection& c) {
             opened(c);
             // Feed pings carry no rows, so the client ends with 0 rows and nothing listed.
             c.send_text(R"({"type":"ping"})");
             c.send_text(R"({"type":"ping"})");
         },
         1, "failed: no rows arrived within 1 s (the client would show no rows) (no rows: 1)", 0},
        {"sends nothing", opened, 1,
         "failed: no whole message arrived within 1 s (the client would show no rows) (no rows: 1)", 0},
        {"trickles a message too slowly for it to come whole",
         [&](Connection& c) {
             opened(c);
             // The header announces the whole snapshot's size, but only three 20-byte pieces (at
             // 0, 20 and 40) follow, so 60 bytes arrive and the message never completes.
             c.send_raw(ws_test::frame_header(ws_test::op_text, snapshot.size()));
             for (std::size_t at = 0; at < 60; at += 20) c.send_raw(snapshot.substr(at, 20));
         },
         1, "failed: 60 bytes arrived, but no whole message within 1 s (the client would show no rows) (no rows: 1)",
         0},
        {"sends a snapshot, then closes with 1000",
         [&](Connection& c) {
             opened(c);
             c.send_text(snapshot);
             // A normal 1000 close still ends the session early, so the client shows Disconnected
             // even with both rows held.
             closes(c, 1000, "");
         },
         1,
         "failed: the server closed the connection with code 1000 (the client would show Disconnected and connect "
         "again) (connection ends: 1)",
         2},
        {"sends a message type the client does not know between good ones",
         [&](Connection& c) {
             opened(c);
             c.send_text(snapshot);
             // The unknown type sits between two good snapshots; the client drops it, so probe
             // only warns and status is 0.
             c.send_text(R"({"type":"heartbeat"})");
             c.send_text(snapshot);
         },
         0,
         "ok, with warnings: message 2: rejected: unknown message type \"heartbeat\" (the client drops it) (unknown "
         "message types: 1)",
         2},
        {"sends an update with a row the client rejects",
         [&](Connection& c) {
             opened(c);
             c.send_text(snapshot);
             c.send_text(bad_row);
         },
         1,
         "failed: message 2: rejected: row 0: key \"vol\": expected an integer, found a number with a fraction (the "
         "client drops the message and its rows) (rejected messages: 1)",
         2, 9},
        {"sends binary bytes that are not UTF-8 beside a snapshot",
         [&](Connection& c) {
             opened(c);
             // The byte 0xff follows the 6 bytes `{"a":"` at positions 0 to 5, which is why probe
             // reports byte 6.
             c.send_binary("{\"a\":\"\xff\"}");
             c.send_text(snapshot);
         },
         1,
         "failed: message 1: rejected: binary, not UTF-8 at byte 6 (the client drops the message and its rows) "
         "(binary messages that are not UTF-8: 1)",
         2},
        {"sends rows whose every last is 0",
         [&](Connection& c) {
             opened(c);
             // The row is stored (rows 1), but no tab lists a row whose last is 0, so `listed`
             // stays false although ab_last matches the expected 0.
             c.send_text(R"({"type":"snapshot","symbols":[{"sym":"AB","last":0,"chg":1.5,"vol":1,"hod":1,"hodc":0,)"
                         R"("dvol":1,"tc":1,"vpm":1}]})");
         },
         1, "failed: stored 1 row, none listed: every last is 0 (the client lists no row) (no rows listed: 1)", 1, 0},
        {"sends a snapshot, then nothing",
         [&](Connection& c) {
             opened(c);
             // With the fast clock, 1 s of reading is 40 s of feed time after the snapshot, so
             // both probe and the client see a quiet feed; only the start of probe's line is
             // fixed.
             c.send_text(snapshot);
         },
         1, "failed: no data for ...", 2, 1, false, 1, true},
        {"sends a frame over 16 MiB after a snapshot",
         [&](Connection& c) {
             opened(c);
             c.send_text(snapshot);
             // The pong shows the snapshot was read apart from the frame after it.
             c.send_ping("");
             // Reading the pong before the oversized header makes sure the snapshot has been
             // applied before the frame that ends the connection.
             c.read_frame();
             // 17 << 20 is 17 MiB, over the 16 MiB frame limit; only the header is sent, and the
             // client closes on it.
             c.send_raw(ws_test::frame_header(ws_test::op_text, 17u << 20));
             c.wait_closed();
         },
         1,
         "failed: the connection failed: a frame larger than the client's limit of 16 MiB (the client would show "
         "Disconnected and connect again) (connection ends: 1)",
         2},
        {"sends its snapshot in a ping frame",
         [&](Connection& c) {
             opened(c);
             // The expected values say the client takes a ping's payload as a message: it ends
             // with AB's row, and probe passes the case.
             c.send_ping(short_snapshot);
         },
         0, "ok: connected, and every message decoded", 1},
        {"sends its snapshot as the reason of a close frame",
         [&](Connection& c) {
             opened(c);
             // The reason carries a whole snapshot; the expected 1 row matches the case above,
             // while probe fails on the close and quotes the start of the reason.
             closes(c, 1000, short_snapshot);
         },
         1, "failed: the server closed the connection with code 1000, reason \"{\\\"type\\\":\\\"snapshot\\\"...", 1},
        {"drops the connection inside a frame",
         [&](Connection& c) {
             opened(c);
             c.send_text(snapshot);
             // The header promises 100 bytes but only 8 follow before the socket closes, leaving a
             // message unfinished.
             c.send_raw(ws_test::frame_header(ws_test::op_text, 100) + "{\"type\":");
             c.close();
         },
         1,
         "failed: the connection ended in the middle of a message (the client would show Disconnected and connect "
         "again) (connection ends: 1)",
         2},
        {"sends a message over 64 MiB in 16 MiB fragments",
         [&](Connection& c) {
             opened(c);
             c.send_text(snapshot);
             // Four 16 MiB fragments without the final flag make exactly 64 MiB; the one-byte
             // continuation header after them goes over the limit. The case reads for 30 s to
             // leave time for the transfer.
             const std::string fragment(16u << 20, ' ');
             for (unsigned i = 0; i < 4; ++i) {
                 c.send_frame(i == 0 ? ws_test::op_text : ws_test::op_continuation, fragment, false);
             }
             c.send_raw(ws_test::frame_header(ws_test::op_continuation, 1));
             c.wait_closed();
         },
         1,
         "failed: the connection failed: a message larger than the client's limit of 64 MiB (the client would show "
         "Disconnected and connect again) (connection ends: 1)",
         2, 1, false, 30},
        {"forces permessage-deflate",
         [&](Connection& c) {
             accept_with_deflate(c);
             c.send_raw(std::string("\xc1\x02\x4b\x01", 4));  // a compressed text frame: RSV1 set
             c.wait_closed();
         },
         1,
         "failed: the server broke the WebSocket protocol, so the client closed the connection: server set a "
         "reserved bit (the client would show Disconnected and connect again) (connection ends: 1, no rows: 1)",
         0},
        {"masks its frames",
         [&](Connection& c) {
             opened(c);
             c.send_raw(std::string("\x81\x82\x01\x02\x03\x04\x7a\x7f", 8));  // "{}" masked with 1 2 3 4
             c.wait_closed();
         },
         1,
         "failed: the server broke the WebSocket protocol, so the client closed the connection: server sent a "
         "masked frame (the client would show Disconnected and connect again) (connection ends: 1, no rows: 1)",
         0},
        {"answers as a TLS front end does to plain HTTP",
         [](Connection& c) {
             c.read_request();
             const std::string body = "<title>The plain HTTP request was sent to HTTPS port</title>";
             c.send_raw("HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
             c.close();
         },
         1, "handshake: the server answered 400 Bad Request for /ws (the port expects TLS: try wss://)", 0},
        {"closes with 1011 after a snapshot",
         [&](Connection& c) {
             opened(c);
             c.send_text(snapshot);
             closes(c, 1011, "db down");
         },
         1,
         "failed: the server closed the connection with code 1011, reason \"db down\" (the client would show "
         "Disconnected and connect again) (connection ends: 1)",
         2},
        {"drops the connection after a snapshot",
         [&](Connection& c) {
             opened(c);
             c.send_text(snapshot);
             c.close();
         },
         1,
         "failed: the server dropped the connection without a closing handshake (the client would show Disconnected "
         "and connect again) (connection ends: 1)",
         2},
        {"never answers the opening request", [](Connection& c) { c.read_request(); }, 1,
         "handshake: no answer to the handshake within 1 s", 0},
        {"closes without answering",
         [](Connection& c) {
             // Closing without any answer is the one case where the test also expects probe and
             // the client to check the port for TLS.
             c.read_request();
             c.close();
         },
         1, "handshake: the server closed the connection without answering", 0, 1, true},
        {"answers with an SSH banner",
         [](Connection& c) {
             c.read_request();
             // A banner that is not an HTTP status line; probe quotes it with its line end
             // escaped.
             c.send_raw("SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n");
             c.close();
         },
         1, "handshake: the answer is not HTTP: \"SSH-2.0-OpenSSH_9.2p1 Debian-2\\r\\n\"", 0},
        {"answers with a TLS alert",
         [](Connection& c) {
             c.read_request();
             c.send_raw(std::string("\x15\x03\x01\x00\x02\x02\x46", 7));
             c.close();
         },
         1, "handshake: the answer is not HTTP: \"\\x15\\x03\\x01\\x00\\x02\\x02F\" (a TLS server? try wss://)", 0},
    };
    // One server for every case; each run of `serve` accepts a fresh connection on it.
    ws_test::Server server;
    for (const Mistake& mistake : mistakes) {
        SCOPED_TRACE(mistake.behaviour);
        // `serve` runs twice per case, once for probe and once for the client, so both meet the
        // same script on their own connections.
        const auto serve = [&] {
            Connection* connection = server.accept();
            ASSERT_NE(connection, nullptr);
            mistake.act(*connection);
            // In both runs a second connection is expected and closed at once; an attempt that
            // never makes it fails the ASSERT here.
            if (mistake.asked_for_tls) {
                // A plain server says nothing to a ClientHello: no TLS.
                Connection* asked = server.accept();
                ASSERT_NE(asked, nullptr);
                asked->close();
            }
        };
        // The chosen clock is set as probe_clock for probe's run, then handed to the client
        // through `app->clock`; probe_clock goes back to the steady clock before the client runs.
        const model::Clock clock = mistake.fast_clock ? &fast_clock : &std::chrono::steady_clock::now;
        probe_clock = clock;
        const Captured probe = probe_in_process(
            {"probe", server.url(), "--seconds", std::to_string(mistake.seconds), "--connect-timeout", "1"}, serve);
        ASSERT_FALSE(probe.lines.empty());
        // A last_line ending in "..." is compared as a prefix with those three dots removed.
        if (mistake.last_line.ends_with("...")) {
            EXPECT_TRUE(probe.lines.back().starts_with(mistake.last_line.substr(0, mistake.last_line.size() - 3)))
                << probe.lines.back();
        } else {
            EXPECT_EQ(probe.lines.back(), mistake.last_line);
        }
        EXPECT_EQ(probe.status, mistake.status);

        probe_clock = &std::chrono::steady_clock::now;
        const Held held = client_in_process(server.url(), std::chrono::seconds(mistake.seconds), clock, serve);
        EXPECT_EQ(held.rows, mistake.rows);
        // The words must be exactly " Connected", so any count or quiet note on the status line
        // makes them differ; the other terms check that the connection lasted and that rows are
        // listed, complete and carry the price meant.
        const bool screen_right = held.live && held.status == " Connected" && held.listed &&
                                  held.rows_with_chg == held.rows && held.ab_last == mistake.ab_last;
        // The test's core claim: probe passes exactly when the client's screen comes out right,
        // case by case.
        EXPECT_EQ(probe.status == 0, screen_right) << "probe and the client disagree";
    }
}

// Like curl -v: both heads, then each frame as it arrives, on standard error,
// apart from the report.
TEST(ProbeVerdict, VerboseShowsTheHeadsAndEachFrame) {
    ws_test::Server server;
    const Captured probe = probe_in_process({"probe", "--verbose", "--seconds", "5", server.url()}, [&] {
        Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        // The deflate answer puts the extension into the traced server head and into a handshake
        // line on standard output.
        accept_with_deflate(*connection);
        connection->send_ping("beat");
        connection->send_text(snapshot);
        // The binary payload is 15 bytes, the count the trace must show for it.
        connection->send_binary(R"({"type":"ping"})");
        connection->send_close(1000, "bye");
        connection->wait_closed();
    });
    // A close with 1000 still ends the feed, so probe fails even though the snapshot decoded.
    EXPECT_EQ(probe.status, 1) << "a close ends the feed";
    const std::vector<std::string> wanted = {
        "> GET /ws HTTP/1.1",
        "> Connection: Upgrade",
        "< HTTP/1.1 101 Switching Protocols",
        "< Sec-WebSocket-Extensions: permessage-deflate",
        "frame: ping, 4 bytes",
        "frame: text message, " + std::to_string(snapshot.size()) + " bytes",
        "frame: binary message, 15 bytes",
        "frame: close, 5 bytes",  // the code's two bytes and "bye"
    };
    // Each search starts at the previous match, so the wanted lines must appear in this order;
    // other trace lines between them are allowed.
    auto from = probe.trace.begin();
    for (const std::string& line : wanted) {
        from = std::find(from, probe.trace.end(), line);
        EXPECT_NE(from, probe.trace.end()) << "in order: " << line;
        // After a miss `from` is end(), so the remaining searches are skipped.
        if (from == probe.trace.end()) break;
    }
    // Standard output must not hold a frame line or a sent-head line.
    EXPECT_TRUE(std::none_of(probe.lines.begin(), probe.lines.end(), [](const std::string& line) {
        return line.starts_with("frame: ") || line[0] == '>';
    })) << "the trace stays off standard output";
    // The unoffered extension is still named on standard output, in the report apart from the
    // trace.
    EXPECT_NE(std::find(probe.lines.begin(), probe.lines.end(),
                        "handshake: the server answered Sec-WebSocket-Extensions: \"permessage-deflate\", which the "
                        "client does not offer"),
              probe.lines.end());
}

}  // namespace

}  // namespace tv::feed_tool
