#include "client/probe.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "client/attempt_report.hpp"
#include "client/decode_report.hpp"
#include "client/session_run.hpp"

namespace asio = boost::asio;

namespace tv::feed_tool {

using Clock = std::chrono::steady_clock;

namespace {

const char* const probe_usage =
    "Usage: tickvane-feed probe URL [--seconds N]\n"
    "\n"
    "Connect to URL exactly as tickvane does (its URL rules, name resolution, TCP,\n"
    "TLS with its settings and trust store, the opening handshake and its checks)\n"
    "and print each step as it passes, then the first failure in plain words.\n"
    "Once connected, decode every message for N seconds as 'check' does: print\n"
    "each rejection with its reason, then how many messages of each kind came.\n"
    "\n"
    "Options:\n"
    "      --seconds <N>   how long to read once connected [default: 10]\n"
    "  -h, --help          print help\n"
    "\n"
    "Exit status: 0 when it connected and every message decoded, 1 otherwise,\n"
    "2 for unusable arguments.\n";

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

// Reads the messages of the open connection until the time is up.
class Probe : public AttemptReport {
public:
    Probe(feed::FeedTarget target, asio::io_context& context, std::chrono::seconds reading)
        : AttemptReport(std::move(target), print_line), context_(context), deadline_(context), reading_(reading) {}

    void handshake_finished(const feed::HandshakeAnswer& answer, const boost::system::error_code& error) override {
        AttemptReport::handshake_finished(answer, error);
        if (!opened()) return;
        opened_at_ = Clock::now();
        print_line("reading for " + std::to_string(reading_.count()) + " s");
        deadline_.expires_after(reading_);
        deadline_.async_wait([this](const boost::system::error_code& waited) {
            if (!waited) context_.stop();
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

private:
    asio::io_context& context_;
    asio::steady_timer deadline_;
    std::chrono::seconds reading_;
    Clock::time_point opened_at_;
    std::uint64_t number_ = 0;
};

int usage_error(const std::string& message) {
    std::fprintf(stderr, "error: %s\n\n%s", message.c_str(), probe_usage);
    return 2;
}

}  // namespace

int run_probe(int argc, char** argv) {
    std::string url;
    long seconds = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(probe_usage, stdout);
            return 0;
        }
        if (arg == "--seconds" || arg.starts_with("--seconds=")) {
            const std::string value = arg == "--seconds" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(10);
            char* end = nullptr;
            seconds = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || seconds < 0 || seconds > 86'400) {
                return usage_error("invalid value '" + value +
                                   "' for '--seconds': expected a whole number from 0 to 86400");
            }
        } else if (url.empty() && !arg.starts_with("--")) {
            url = arg;
        } else {
            return usage_error("unexpected argument '" + arg + "'");
        }
    }
    if (url.empty()) return usage_error("a URL is required");

    UrlStep step = url_step(url);
    print_line(step.line);
    if (!step.target) return 1;

    asio::io_context context(1);
    Probe probe(*step.target, context, std::chrono::seconds(seconds));
    const SessionRun run = run_observed_session(context, url, probe);

    if (!probe.opened()) {
        print_line(run.end ? probe.failure(run.end->error) : "interrupted before the connection opened");
        return 1;
    }
    bool clean = true;
    if (run.end) {
        const ConnectionEnd end = connection_end(run.end->error);
        print_line("end: " + end.line + " after " + seconds_text(probe.since_open()));
        clean = end.clean;
    } else if (run.interrupted) {
        print_line("end: interrupted after " + seconds_text(probe.since_open()));
    }
    for (const std::string& line : probe.tally.lines()) print_line(line);
    const MessageTally& tally = probe.tally;
    if (tally.total() == 0) print_line("no message arrived (the client would show no rows)");
    if (tally.all_decoded() && clean) {
        print_line("ok: connected, and every message decoded");
        return 0;
    }
    const std::uint64_t decoded = tally.total() - tally.rejected - tally.skipped;
    print_line("failed: " + std::to_string(decoded) + " of " + std::to_string(tally.total()) + " messages decoded" +
               (clean ? "" : ", and the connection failed"));
    return 1;
}

}  // namespace tv::feed_tool
