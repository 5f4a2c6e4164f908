#include "client/probe.hpp"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "client/attempt_report.hpp"
#include "client/decode_report.hpp"
#include "client/session_run.hpp"
#include "client/shown_text.hpp"
#include "command_line/command_line.hpp"

namespace asio = boost::asio;

namespace tv::feed_tool {

using Clock = std::chrono::steady_clock;

namespace {

const char* const probe_usage =
    "Usage: tickvane-feed probe URL [--seconds N] [--connect-timeout N]\n"
    "\n"
    "Connect to URL exactly as tickvane does (its URL rules, name resolution, TCP,\n"
    "TLS with its settings and trust store, the opening handshake and its checks)\n"
    "and print each step as it passes, then the first failure in plain words.\n"
    "Once connected, decode every message for N seconds as 'check' does: print\n"
    "each rejection with its reason, how the connection ended, then how many\n"
    "messages of each kind came. The last line is the verdict.\n"
    "\n"
    "Options:\n"
    "      --seconds <N>          how long to read once connected [default: 10]\n"
    "      --connect-timeout <N>  seconds for resolving, connecting, TLS and the\n"
    "                             handshake together [default: 10]\n"
    "  -h, --help                 print help\n"
    "\n"
    "Exit status: 0 when the connection opened, stayed open for N seconds (or\n"
    "until the server closed it with code 1000 after at least one message) and\n"
    "every message decoded; 1 otherwise; 2 for unusable arguments.\n";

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

// Bounds the attempt, then reads the messages of the open connection until
// the time is up.
class Probe : public AttemptReport {
public:
    Probe(feed::FeedTarget target, asio::io_context& context, std::chrono::seconds connect_limit,
          std::chrono::seconds reading)
        : AttemptReport(std::move(target), print_line),
          context_(context),
          deadline_(context),
          connect_limit_(connect_limit),
          reading_(reading) {
        deadline_.expires_after(connect_limit_);
        deadline_.async_wait([this](const boost::system::error_code& waited) {
            if (waited) return;
            stalled_line = stalled(connect_limit_);
            context_.stop();
        });
    }

    void handshake_finished(const feed::HandshakeAnswer& answer, const boost::system::error_code& error) override {
        AttemptReport::handshake_finished(answer, error);
        if (!opened()) return;
        opened_at_ = Clock::now();
        print_line("reading for " + std::to_string(reading_.count()) + " s");
        deadline_.expires_after(reading_);
        deadline_.async_wait([this](const boost::system::error_code& waited) {
            if (waited) return;
            read_whole_time = true;
            context_.stop();
        });
    }

    void message(std::string_view text, bool decodable) override {
        ++number_;
        const std::string where = "message " + std::to_string(number_) + " (" + seconds_text(since_open()) + "): ";
        if (!decodable) {
            ++tally.skipped;
            print_line(where + "skipped: a binary message that is not UTF-8");
            return;
        }
        const feed::DecodeResult decoded = feed::decode_message(text);
        if (const feed::Rejection* rejection = tally.add(decoded)) {
            print_line(where + "rejected: " + rejection->reason);
        }
    }

    Clock::duration since_open() const { return Clock::now() - opened_at_; }

    MessageTally tally;
    std::optional<std::string> stalled_line;  // set when the connect time limit ran out
    bool read_whole_time = false;

private:
    asio::io_context& context_;
    asio::steady_timer deadline_;
    std::chrono::seconds connect_limit_;
    std::chrono::seconds reading_;
    Clock::time_point opened_at_;
    std::uint64_t number_ = 0;
};

struct ProbeOptions {
    std::string url;
    long seconds = 10;
    long connect_timeout = 10;
};

// The options, or the status to exit with.
std::variant<ProbeOptions, int> parse_probe_options(int argc, char** argv) {
    ProbeOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(probe_usage, stdout);
            return 0;
        }
        bool missing = false;
        if (auto value = option_value(argc, argv, i, "--seconds", missing); value || missing) {
            if (missing) return usage_error("probe", "--seconds needs a number of seconds");
            auto seconds = whole_seconds(*value, 0, 86'400);
            if (!seconds) {
                return usage_error(
                    "probe", "invalid value '" + *value + "' for '--seconds': expected a whole number from 0 to 86400");
            }
            options.seconds = *seconds;
        } else if (auto limit = option_value(argc, argv, i, "--connect-timeout", missing); limit || missing) {
            if (missing) return usage_error("probe", "--connect-timeout needs a number of seconds");
            auto seconds = whole_seconds(*limit, 1, 86'400);
            if (!seconds) {
                return usage_error("probe", "invalid value '" + *limit +
                                                "' for '--connect-timeout': expected a whole number from 1 to 86400");
            }
            options.connect_timeout = *seconds;
        } else if (options.url.empty() && !arg.starts_with("-")) {
            options.url = arg;
        } else {
            return usage_error("probe", "unexpected argument '" + arg + "'");
        }
    }
    if (options.url.empty()) return usage_error("probe", "a URL is required");
    return options;
}

}  // namespace

int run_probe(int argc, char** argv) {
    auto parsed = parse_probe_options(argc, argv);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const ProbeOptions& options = std::get<ProbeOptions>(parsed);

    UrlStep step = url_step(options.url);
    print_line(step.line);
    if (!step.target) return 1;

    asio::io_context context(1);
    Probe probe(*step.target, context, std::chrono::seconds(options.connect_timeout),
                std::chrono::seconds(options.seconds));
    const SessionRun run = run_observed_session(context, options.url, probe);

    if (!probe.opened()) {
        if (probe.stalled_line) {
            print_line(*probe.stalled_line);
        } else if (run.end) {
            print_line(probe.failure(run.end->error));
        } else {
            print_line(probe.interrupted());
        }
        return 1;
    }
    std::vector<std::string> faults;
    const MessageTally& tally = probe.tally;
    if (run.end) {
        const ConnectionEnd end = connection_end(run.end->error, probe.ending());
        print_line("end: " + end.line + " after " + seconds_text(probe.since_open()));
        if (!end.normal) {
            faults.push_back(end.line);
        } else if (tally.total() == 0) {
            faults.push_back(end.line + " before any message (the client would show no rows)");
        }
    } else if (run.interrupted) {
        print_line("end: interrupted after " + seconds_text(probe.since_open()));
        faults.push_back("interrupted before the " + std::to_string(options.seconds) + " s were up");
    }
    for (const std::string& line : tally.lines()) print_line(line);
    if (probe.read_whole_time && tally.total() == 0 && options.seconds > 0) {
        faults.push_back("no message arrived within " + std::to_string(options.seconds) +
                         " s (the client would show no rows)");
    }
    if (!tally.all_decoded()) {
        const std::uint64_t decoded = tally.total() - tally.rejected - tally.skipped;
        faults.insert(faults.begin(),
                      std::to_string(decoded) + " of " + std::to_string(tally.total()) + " messages decoded");
    }
    if (faults.empty()) {
        print_line(tally.total() == 0 ? "ok: connected" : "ok: connected, and every message decoded");
        return 0;
    }
    std::string verdict = "failed: ";
    for (std::size_t i = 0; i < faults.size(); ++i) verdict += (i == 0 ? "" : "; ") + faults[i];
    print_line(verdict);
    return 1;
}

}  // namespace tv::feed_tool
