#include "client/probe.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include <boost/asio/io_context.hpp>

#include "base/feed_defaults.hpp"
#include "client/attempt_report.hpp"
#include "client/client_screen.hpp"
#include "client/decode_report.hpp"
#include "client/message_causes.hpp"
#include "client/screen_verdict.hpp"
#include "client/session_run.hpp"
#include "client/shown_text.hpp"
#include "client/verb_options.hpp"
#include "feed/connect/attempt_failure.hpp"

namespace asio = boost::asio;

namespace tv::feed_tool {

using Clock = std::chrono::steady_clock;

model::Clock probe_clock = &Clock::now;

namespace {

std::string probe_usage() {
    return "Usage: tickvane-feed probe [OPTIONS] URL\n"
           "\n"
           "Connect to URL exactly as tickvane does (its URL rules, name resolution, TCP,\n"
           "TLS with its settings and trust store, the opening handshake and its checks)\n"
           "and print each step as it passes, then the first failure in plain words; the\n"
           "URL is checked whole before any step on the network. Once connected, decode\n"
           "every message for N seconds as the client does, feed messages in ping\n"
           "payloads and close reasons included: give each message with a fault one line\n"
           "with its judgement, say how the connection ended, then count the messages of\n"
           "each kind, by judgement, and the faults by kind, each with its first place.\n"
           "With -v, the request and response heads and a line for each frame go to\n"
           "standard error.\n"
           "\n" +
           std::string(verdict_pointer) + "\n" + options_help(probe_options_table()) + "\n" +
           "Ctrl+C (SIGINT) or SIGTERM stops it: the verdict on what came so far follows,\n"
           "and its last line names the signal.\n" +
           std::string(exit_statuses);
}

void print_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string seconds_text(Clock::duration span) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(span).count());
    return text;
}

// The trace of -v, apart from the report on standard output.
void trace(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

// Traces "> " and "< " lines for each line of a request or response head.
void trace_head(std::string_view head, std::string_view mark) {
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        trace(std::string(mark) + std::string(head.substr(0, end)));
        if (end == std::string_view::npos) break;
        head.remove_prefix(end + 1);
    }
}

// Judges each message of the open connection as the client takes it.
class Probe : public AttemptReport {
public:
    Probe(feed::FeedTarget target, bool verbose) : AttemptReport(std::move(target), print_line), verbose_(verbose) {}

    void handshake_finished(const feed::HandshakeAnswer& answer, const boost::system::error_code& error) override {
        if (verbose_) {
            trace_head(answer.request_head, "> ");
            trace_head(answer.response_head, "< ");
        }
        AttemptReport::handshake_finished(answer, error);
        if (!opened()) return;
        opened_at_ = Clock::now();
        print_line(reading_line);
    }

    void message_progress(const feed::MessageProgress& progress) override {
        arriving_ = progress.whole ? 0 : progress.bytes;
        if (verbose_ && progress.whole) {
            trace(std::string("frame: ") + (progress.text ? "text" : "binary") + " message, " +
                  std::to_string(progress.bytes) + " bytes");
        }
    }

    void message(feed::MessageBuffer& message, bool decodable) override {
        const std::string_view text = message.text();
        const std::string name = "message " + std::to_string(++number_);
        if (!decodable) {
            ++tally.skipped;
            // The client counts it among the messages that lost rows: it may have carried some.
            const std::string reason = "binary, not UTF-8 at byte " + std::to_string(invalid_utf8_at(text).value_or(0));
            give(name, "",
                 {with_kind({"rejected: " + reason + " (the client drops the message and its rows)",
                             "binary messages that are not UTF-8", true},
                            reason, "rejected: ")});
            return;
        }
        judge(name, "", text);
    }

    void control_frame(std::string_view kind, std::string_view payload, bool applied) override {
        // A close frame is traced once the connection has ended, with its code.
        if (verbose_ && kind != "close") {
            trace("frame: " + std::string(kind) + ", " + std::to_string(payload.size()) + " bytes");
        }
        // The client hands the payload to its decoder; what it decodes, it applies.
        if (!applied || std::holds_alternative<feed::Rejection>(feed::decode_message(payload))) return;
        judge("message " + std::to_string(++number_), ", in a " + std::string(kind) + " frame", payload);
    }

    void ended(const feed::ConnectionEnding& ending) override {
        AttemptReport::ended(ending);
        // The payload: the code's two bytes and the reason, or nothing.
        if (verbose_ && ending.close_frame) {
            const std::size_t size = ending.code == 0 ? 0 : 2 + ending.reason.size();
            trace("frame: close, " + std::to_string(size) + " bytes");
        }
    }

    Clock::duration since_open() const { return Clock::now() - opened_at_; }
    // The bytes read of a data message that has not come whole yet.
    std::size_t arriving() const { return arriving_; }

    MessageTally tally;
    Verdict verdict;
    CauseCount causes;
    std::string reading_line;

private:
    // `name` is "message 3"; `carrier` says how it came when not as a message.
    void judge(const std::string& name, const std::string& carrier, std::string_view text) {
        const feed::DecodeResult decoded = feed::decode_message(text);
        tally.add(decoded);
        give(name, carrier, named_faults(text, decoded));
    }

    // A message with faults gets one line with its judgement, the worst of
    // them, and a line for each further fault; one without gets none.
    void give(const std::string& name, const std::string& carrier, const std::vector<NamedFault>& faults) {
        for (const NamedFault& named : faults) verdict.add(name + ": ", named.fault);
        causes.add(name, faults);
        const std::vector<std::string> lines = judgement_lines(faults);
        if (lines.empty()) return;
        const std::string head = name + " (" + seconds_text(since_open()) + carrier + "): ";
        for (const std::string& line : lines) print_line(head + line);
    }

    bool verbose_;
    Clock::time_point opened_at_;
    std::uint64_t number_ = 0;
    std::size_t arriving_ = 0;
};

}  // namespace

int run_probe(int argc, char** argv) {
    auto read = read_verb_args("probe", probe_options_table(), probe_usage(), argc, argv, 1, "expected one URL");
    if (const int* status = std::get_if<int>(&read)) return *status;
    const ParsedArgs& args = std::get<ParsedArgs>(read);
    auto limited = session_limits(args);
    if (auto* error = std::get_if<std::string>(&limited)) return usage_error("probe", *error);
    const SessionLimits limits = std::get<SessionLimits>(limited);
    const std::string& url = args.operands.front();

    UrlStep step = url_step(url);
    print_line(step.line);
    if (!step.target) return 1;

    asio::io_context context(1);
    Probe probe(*step.target, args.has("--verbose"));
    probe.reading_line = "reading for " + std::to_string(limits.reading->count()) + " s";
    // The client's own state, which the client's feed path updates as it
    // would on screen: the verdict asks it what the screen would show.
    auto app = std::make_shared<model::SharedApp>();
    app->app = model::App::create(base::default_row_limit);
    app->clock = probe_clock;
    const SessionRun run = run_observed_session(context, url, probe, limits, app);

    if (!probe.opened()) {
        if (run.stalled) {
            print_line(probe.stalled(limits.connect));
        } else if (run.end) {
            print_line(probe.failure(run.end->error));
        } else {
            print_line(probe.interrupted());
        }
        return 1;
    }
    const MessageTally& tally = probe.tally;
    Verdict& verdict = probe.verdict;
    if (run.end) {
        const ConnectionEnd end = connection_end(run.end->error, probe.ending());
        print_line("end after " + seconds_text(probe.since_open()) + ": " + end.line);
        // The library's own name for an error the words do not know.
        if (args.has("--verbose") && run.end->error) print_line("end: error " + feed::error_code_text(run.end->error));
        verdict.add("",
                    {end.line + " (the client would show Disconnected and connect again)", "connection ends", true});
    } else if (run.interrupted) {
        print_line("end after " + seconds_text(probe.since_open()) + ": " + stopped_by(run));
    }
    for (const std::string& line : tally.lines()) print_line(line);
    if (probe.causes.messages() > 0) {
        for (const std::string& line : probe.causes.lines()) print_line(line);
    }
    if (tally.snapshot_rows + tally.update_rows == 0) {
        // A message that trickles in too slowly to be read whole is named apart
        // from a server that sends nothing.
        const std::string what = tally.total() != 0 ? "no rows arrived"
                                 : probe.arriving() == 0
                                     ? "no whole message arrived"
                                     : std::to_string(probe.arriving()) + " bytes arrived, but no whole message";
        const std::string when = run.end           ? " before the connection ended"
                                 : run.interrupted ? " before it was " + stopped_by(run)
                                                   : " within " + std::to_string(limits.reading->count()) + " s";
        verdict.add("", {what + when + " (the client would show no rows)", "no rows", true});
    }
    // The screen is asked last, for a cause the messages did not show.
    if (run.read_whole_time && !verdict.failed()) {
        const std::lock_guard lock(app->mutex);
        if (std::optional<Fault> fault = screen_fault(app->app, app->clock())) verdict.add("", *fault);
    }
    std::string last =
        verdict.last_line(tally.total() == 0 ? "ok: connected" : "ok: connected, and every message decoded");
    // What was stopped, and when: the verdict covers only what came before.
    if (run.interrupted) {
        last += "; " + stopped_by(run) + " after " + seconds_text(probe.since_open()) + " of " +
                std::to_string(limits.reading->count()) + " s";
    }
    print_line(last);
    return verdict.failed() ? 1 : 0;
}

}  // namespace tv::feed_tool
