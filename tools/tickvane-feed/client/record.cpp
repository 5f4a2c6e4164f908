#include "client/record.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <boost/asio/io_context.hpp>

#include "client/attempt_report.hpp"
#include "client/session_run.hpp"
#include "command_line/command_line.hpp"
#include "recording/recording.hpp"

namespace asio = boost::asio;
using namespace std::chrono;

namespace tv::feed_tool {

namespace {

const char* const record_usage =
    "Usage: tickvane-feed record URL FILE\n"
    "\n"
    "Connect to URL exactly as tickvane does and write every message it receives\n"
    "to FILE with its arrival time, one JSON object per line:\n"
    "  {\"at\":\"2025-06-02T14:30:01.250Z\",\"message\":{\"type\":\"ping\"}}\n"
    "Stop on Ctrl+C or SIGTERM, or when the connection ends, and say how many\n"
    "messages were kept. FILE must not exist yet; - writes to standard output.\n"
    "'tickvane-feed serve --replay FILE' plays it back.\n"
    "\n"
    "Exit status: 0 after recording, 1 when it cannot connect or write,\n"
    "2 for unusable arguments.\n";

void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Writes each message as it arrives, flushed, so an interrupted recording
// loses nothing already received.
class Recorder : public AttemptReport {
public:
    Recorder(feed::FeedTarget target, asio::io_context& context, std::FILE* file, std::string name)
        : AttemptReport(std::move(target), nullptr), context_(context), file_(file), name_(std::move(name)) {}

    void handshake_finished(const feed::HandshakeAnswer& answer, const boost::system::error_code& error) override {
        AttemptReport::handshake_finished(answer, error);
        if (opened()) say("recording to " + name_ + "; Ctrl+C stops");
    }

    void message(std::string_view text, bool decodable) override {
        if (write_errno != 0) return;
        if (!decodable) {
            ++skipped;
            return;
        }
        std::string line = recording_line(arrival_us(), text);
        line.push_back('\n');
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
            write_errno = errno != 0 ? errno : EIO;
            context_.stop();
            return;
        }
        ++kept;
    }

    std::uint64_t kept = 0;
    std::uint64_t skipped = 0;
    int write_errno = 0;

private:
    // The wall clock once, then the steady clock: times in a recording never go back.
    std::int64_t arrival_us() const {
        return start_wall_us_ + duration_cast<microseconds>(steady_clock::now() - start_).count();
    }

    asio::io_context& context_;
    std::FILE* file_;
    std::string name_;
    steady_clock::time_point start_ = steady_clock::now();
    std::int64_t start_wall_us_ = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
};

}  // namespace

int run_record(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(record_usage, stdout);
        return 0;
    }
    if (argc != 3 || argv[1][0] == '-' || (argv[2][0] == '-' && argv[2][1] != '\0')) {
        return usage_error("record", "expected a URL and a FILE");
    }
    const std::string url = argv[1];
    const std::string path = argv[2];
    UrlStep step = url_step(url);
    if (!step.target) {
        say("Error: " + step.line);
        return 1;
    }
    const bool to_stdout = path == "-";
    std::FILE* file = to_stdout ? stdout : std::fopen(path.c_str(), "wx");
    if (file == nullptr) {
        say("Error: cannot create " + path + ": " + std::strerror(errno));
        return 1;
    }
    const std::string name = to_stdout ? "standard output" : path;

    asio::io_context context(1);
    Recorder recorder(*step.target, context, file, name);
    const SessionRun run = run_observed_session(context, url, recorder);

    int closed = to_stdout ? std::fflush(file) : std::fclose(file);
    if (closed != 0 && recorder.write_errno == 0) recorder.write_errno = errno;
    if (!recorder.opened()) {
        if (!to_stdout) std::remove(path.c_str());
        say(error_text(run.end ? recorder.failure(run.end->error) : recorder.interrupted()));
        return 1;
    }
    if (run.end && recorder.write_errno == 0) say(connection_end(run.end->error, recorder.ending()).line);
    std::string kept =
        "kept " + std::to_string(recorder.kept) + (recorder.kept == 1 ? " message" : " messages") + " in " + name;
    if (recorder.skipped != 0) {
        kept += "; skipped " + std::to_string(recorder.skipped) + " binary ones that are not UTF-8";
    }
    say(kept);
    // After the count, so that the last line says what went wrong.
    if (recorder.write_errno != 0) {
        say("Error: cannot write " + name + ": " + std::strerror(recorder.write_errno));
        return 1;
    }
    return 0;
}

}  // namespace tv::feed_tool
