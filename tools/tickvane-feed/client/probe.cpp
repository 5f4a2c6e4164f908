#include "client/probe.hpp"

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
           "and print each step as it passes, then the first failure in plain words.\n"
           "Once connected, decode every message for N seconds as the client does,\n"
           "feed messages in ping payloads and close reasons included: print each fault\n"
           "with its reason, how the connection ended, then how many messages of each\n"
           "kind came. The last line is the verdict.\n"
           "\n" +
           std::string(verdict_rule) + "\n" + options_help(probe_options_table()) + "\n" +
           std::string(signal_handling) + std::string(exit_statuses);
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

// Prints "> " and "< " lines for each line of a request or response head.
void print_head(std::string_view head, std::string_view mark) {
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        print_line(std::string(mark) + std::string(head.substr(0, end)));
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
            print_head(answer.request_head, "> ");
            print_head(answer.response_head, "< ");
        }
        AttemptReport::handshake_finished(answer, error);
        if (!opened()) return;
        opened_at_ = Clock::now();
        print_line(reading_line);
    }

    void message_received(std::size_t bytes) override {
        if (verbose_) print_line("frame: data message, " + std::to_string(bytes) + " bytes");
    }

    void message(feed::MessageBuffer& message, bool decodable) override {
        const std::string_view text = message.text();
        const std::string name = "message " + std::to_string(++number_);
        if (!decodable) {
            ++tally.skipped;
            // Bytes the client cannot read carry no rows it could show.
            const Fault fault{"skipped: a binary message, not valid UTF-8 at byte " +
                                  std::to_string(invalid_utf8_at(text).value_or(0)) + " (the client drops it)",
                              "binary messages that are not UTF-8", false};
            print_line(name + " (" + seconds_text(since_open()) + "): " + fault.cause);
            verdict.add(name + ": ", fault);
            return;
        }
        judge(name, "", text);
    }

    void control_frame(std::string_view kind, std::string_view payload, bool applied) override {
        if (verbose_) print_line("frame: " + std::string(kind) + ", " + std::to_string(payload.size()) + " bytes");
        // The client hands the payload to its decoder; what it decodes, it applies.
        if (!applied || std::holds_alternative<feed::Rejection>(feed::decode_message(payload))) return;
        judge("message " + std::to_string(++number_), ", in a " + std::string(kind) + " frame", payload);
    }

    Clock::duration since_open() const { return Clock::now() - opened_at_; }

    MessageTally tally;
    Verdict verdict;
    std::string reading_line;

private:
    // `name` is "message 3"; `carrier` says how it came when not as a message.
    void judge(const std::string& name, const std::string& carrier, std::string_view text) {
        const feed::DecodeResult decoded = feed::decode_message(text);
        tally.add(decoded);
        for (const Fault& fault : message_faults(text, decoded)) {
            print_line(name + " (" + seconds_text(since_open()) + carrier + "): " + fault.cause);
            verdict.add(name + ": ", fault);
        }
    }

    bool verbose_;
    Clock::time_point opened_at_;
    std::uint64_t number_ = 0;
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
        print_line("end: " + end.line + " after " + seconds_text(probe.since_open()));
        // The library's own name for an error the words do not know.
        if (args.has("--verbose") && run.end->error) print_line("end: error " + feed::error_code_text(run.end->error));
        verdict.add("",
                    {end.line + " (the client would show Disconnected and connect again)", "connection ends", true});
    } else if (run.interrupted) {
        print_line("end: interrupted after " + seconds_text(probe.since_open()));
        verdict.add("", {"interrupted before the " + std::to_string(limits.reading->count()) + " s were up",
                         "interruptions", true});
    }
    for (const std::string& line : tally.lines()) print_line(line);
    if (tally.snapshot_rows + tally.update_rows == 0 && (run.read_whole_time || run.end) &&
        limits.reading->count() > 0) {
        const std::string what = tally.total() == 0 ? "no message arrived" : "no rows arrived";
        const std::string when =
            run.end ? " before the connection ended" : " within " + std::to_string(limits.reading->count()) + " s";
        verdict.add("", {what + when + " (the client would show no rows)", "no rows", true});
    }
    // The screen is asked last, for a cause the messages did not show.
    if (run.read_whole_time && !verdict.failed()) {
        const std::lock_guard lock(app->mutex);
        if (std::optional<Fault> fault = screen_fault(app->app, app->clock())) verdict.add("", *fault);
    }
    print_line(verdict.last_line(tally.total() == 0 ? "ok: connected" : "ok: connected, and every message decoded"));
    return verdict.failed() ? 1 : 0;
}

}  // namespace tv::feed_tool
