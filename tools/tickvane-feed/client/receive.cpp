/*
 * Implements the receive verb: it checks the options and URL, then runs one observed session with
 * a Counter that tallies data messages and their bytes, and prints the tally however the session
 * stopped. Without --apply the session runs on a plain io_context with no state record. With
 * --apply it runs on a feed runtime and fills a shared App record, and the record's row count is
 * added to the output line. After printing, it turns the way the session ended into an exit
 * status, with 1 and an error line on standard error for a failure.
 */
#include "client/receive.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "base/feed_defaults.hpp"
#include "client/attempt_report.hpp"
#include "client/session_run.hpp"
#include "client/verb_options.hpp"
#include "feed/connect/feed_observer.hpp"
#include "feed/connect/feed_url.hpp"
#include "model/app.hpp"

namespace tv::feed_tool {

namespace {

std::string receive_usage() {
    return "Usage: tickvane-feed receive [OPTIONS] URL\n"
           "\n"
           "Connect to a ws:// or wss:// feed as tickvane does (its URL rules, TLS settings\n"
           "and size limits), read every message and discard it. When it stops (after\n"
           "--seconds, on close, error, SIGINT or SIGTERM) print \"messages N bytes B\" on\n"
           "standard output; after a signal, \"stopped by SIGINT\" (or SIGTERM) follows on\n"
           "standard error.\n"
           "\n" +
           options_help(receive_options_table()) + "\n" + std::string(signal_handling) +
           "Exit status: 0 when it stopped on --seconds or a signal, or the server closed\n"
           "the connection with a close frame; 1 when it cannot connect or the connection\n"
           "failed; 2 for a command line that cannot be used.\n";
}

// Counts the data messages of the connection; a failure is worded as probe words it.
class Counter : public AttemptReport {
public:
    explicit Counter(feed::FeedTarget target) : AttemptReport(std::move(target), nullptr) {}

    // Only the size of each message is used here, so the message text is not asked for.
    bool needs_texts() const override { return false; }
    void message_received(std::size_t size) override {
        ++messages;
        bytes += size;
    }

    // The counters are 64-bit so that a long, busy run does not wrap; they are printed as unsigned
    // long long.
    std::uint64_t messages = 0;
    std::uint64_t bytes = 0;
};

}  // namespace

int run_receive(int argc, char** argv) {
    auto read = read_verb_args("receive", receive_options_table(), receive_usage(), argc, argv, 1,
                               "expected one ws:// or wss:// URL");
    // An int here means the arguments already settled the exit status, so the verb returns it as
    // it is.
    if (const int* status = std::get_if<int>(&read)) return *status;
    const ParsedArgs& args = std::get<ParsedArgs>(read);
    auto limited = session_limits(args);
    // A bad limit is a usage error, which the usage text gives exit status 2.
    if (auto* error = std::get_if<std::string>(&limited)) return usage_error("receive", *error);
    const SessionLimits limits = std::get<SessionLimits>(limited);
    const bool apply = args.has("--apply");
    // read_verb_args was given 1 and the wrong-count message, so one operand is here.
    const std::string& url = args.operands.front();
    const UrlStep step = url_step(url);
    // A URL that fails the client's rules counts as failing to connect, so it exits with 1, not
    // the usage status.
    if (!step.target) {
        std::fprintf(stderr, "Error: %s\n", step.line.c_str());
        return 1;
    }
    Counter counter(*step.target);
    SessionRun run;
    std::size_t rows = 0;
    if (apply) {
        // The headless client: the record the client's feed task keeps, filled
        // on the client's runtime as the task fills it.
        auto app = std::make_shared<model::SharedApp>();
        // The record holds at most base::default_row_limit rows.
        app->app = model::App::create(base::default_row_limit);
        auto runtime = feed::Runtime::create();
        if (!runtime) {
            std::fprintf(stderr, "Error: runtime: %s\n", runtime.error().message.c_str());
            return 1;
        }
        run = run_observed_session(*runtime.value(), url, counter, limits, app);
        // The row count is read only after run_observed_session has returned, once the session has
        // finished filling the record.
        rows = app->app.rows.size();
    } else {
        // The 1 is the concurrency hint: the session runs on this one thread.
        boost::asio::io_context context(1);
        run = run_observed_session(context, url, counter, limits, nullptr);
    }

    // The tally is printed before any error and flushed, so a failed run still reports what
    // arrived, ahead of the error line on standard error.
    std::printf("messages %llu bytes %llu", static_cast<unsigned long long>(counter.messages),
                static_cast<unsigned long long>(counter.bytes));
    if (apply) std::printf(" rows %zu", rows);
    std::printf("\n");
    std::fflush(stdout);
    std::string failure;
    // Never opened: stalled while connecting gives the stall wording with the connect limit, an
    // end error gives its failure wording, and otherwise the session was interrupted before
    // opening; all three exit with 1.
    if (!counter.opened()) {
        failure = run.stalled ? counter.stalled(limits.connect)
                  : run.end   ? counter.failure(run.end->error)
                              : counter.interrupted();
    } else if (run.end) {
        const ConnectionEnd end = connection_end(run.end->error, counter.ending());
        // A close frame of any code ends the session as the protocol means.
        if (!counter.ending().close_frame) failure = end.line;
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", error_text(failure).c_str());
        return 1;
    }
    // An interrupt after the connection opened is not a failure: the signal is named and the
    // status stays 0, as it does for --seconds.
    if (run.interrupted) std::fprintf(stderr, "%s\n", stopped_by(run).c_str());
    return 0;
}

}  // namespace tv::feed_tool
