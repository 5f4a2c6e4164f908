/*
 * Implements the record verb: it checks the options, the URL and the output file, then runs one
 * observed session on a single-threaded io_context. A Recorder writes each message the client
 * would apply as a timestamped line. The Recorder flushes every line as it goes; the first write
 * error is kept in write_errno and stops the context, which ends the session. Afterwards
 * run_record may add a line for a message dropped for its size, closes the file and reports on
 * standard error. A connection that never opened removes the new file and returns 1; otherwise a
 * count line follows and the status reflects write errors and the connection's end.
 */
#include "client/record.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>

#include <boost/asio/io_context.hpp>
#include <boost/beast/websocket/error.hpp>

#include "client/attempt_report.hpp"
#include "client/screen_verdict.hpp"
#include "client/session_run.hpp"
#include "client/verb_options.hpp"
#include "feed/connect/attempt_failure.hpp"
#include "feed/connect/feed_error.hpp"
#include "feed/decode/decode.hpp"
#include "recording/recording.hpp"

namespace asio = boost::asio;
using namespace std::chrono;

namespace tv::feed_tool {

namespace {

std::string record_usage() {
    return "Usage: tickvane-feed record [OPTIONS] URL FILE\n"
           "\n"
           "Connect to URL exactly as tickvane does and write every message it would\n"
           "apply to FILE with its arrival time, one JSON object per line, feed messages\n"
           "in ping payloads and close reasons included:\n"
           "  {\"at\":\"2025-06-02T14:30:01.250Z\",\"message\":{\"type\":\"ping\"}}\n"
           "Stop after --seconds, on Ctrl+C or SIGTERM, or when the connection ends, and\n"
           "say on standard error how many messages were kept and what stopped it.\n"
           "FILE must not exist yet; - writes to standard output.\n"
           "'tickvane-feed serve --replay FILE' plays it back.\n"
           "\n" +
           options_help(record_options_table()) + "\n" + std::string(signal_handling) +
           "Exit status: 0 when the recording stopped on --seconds or a signal, or the\n"
           "server closed the connection with a close frame; 1 when it cannot connect\n"
           "or write, or the connection failed; 2 for a command line that cannot be used.\n";
}

// Reports go to standard error, since standard output may carry the recording itself.
void say(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Writes each message as it arrives, flushed, so an interrupted recording
// loses nothing already received.
class Recorder : public AttemptReport {
public:
    Recorder(feed::FeedTarget target, asio::io_context& context, std::FILE* file, std::string name)
        : AttemptReport(std::move(target), nullptr), context_(context), file_(file), name_(std::move(name)) {}

    // The base is called first so that opened() already reflects this handshake.
    void handshake_finished(const feed::HandshakeAnswer& answer, const boost::system::error_code& error) override {
        AttemptReport::handshake_finished(answer, error);
        if (opened()) say("recording to " + name_ + "; Ctrl+C stops");
    }

    // A payload the client decodes into a message is one the client applies.
    void control_frame(std::string_view, std::string_view payload, bool applied) override {
        // Only applied control frames whose payload decodes to a feed message are kept; a payload
        // the decoder rejects is passed over without a line.
        if (applied && !std::holds_alternative<feed::Rejection>(feed::decode_message(payload))) write(payload);
    }

    void message(feed::MessageBuffer& message, bool decodable) override {
        const std::string_view text = message.text();
        // After a failed write nothing more is recorded, not even a dropped line.
        if (write_errno != 0) return;
        // An undecodable message gets a dropped line in its place and counts in skipped, not kept;
        // value_or(0) gives byte 0 when no invalid byte is found.
        if (!decodable) {
            ++skipped;
            // A line that says so, so that a check of the recording fails as the client would.
            dropped("a binary message, not valid UTF-8 at byte " + std::to_string(invalid_utf8_at(text).value_or(0)));
            return;
        }
        write(text);
    }

    // A message that could not be kept, and why.
    void dropped(const std::string& why) { put(dropped_line(arrival_us(), why)); }

    std::uint64_t kept = 0;
    std::uint64_t skipped = 0;
    int write_errno = 0;

private:
    void write(std::string_view text) {
        // kept counts only lines that were written in full; dropped lines also go through put but
        // are never counted.
        if (put(recording_line(arrival_us(), text))) ++kept;
    }

    bool put(std::string line) {
        if (write_errno != 0) return false;
        line.push_back('\n');
        // A short fwrite or a failing fflush both count as a write error; EIO stands in when errno
        // is 0, since write_errno 0 means no error.
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
            write_errno = errno != 0 ? errno : EIO;
            // Stopping the context ends run_observed_session, so the session does not go on
            // reading messages the file can no longer take.
            context_.stop();
            return false;
        }
        return true;
    }

    // The wall clock once, then the steady clock: times in a recording never go back.
    std::int64_t arrival_us() const {
        // For example, 1,000,000 µs of steady time after a start of T gives T+1,000,000, even if
        // the system clock is set back meanwhile.
        return start_wall_us_ + duration_cast<microseconds>(steady_clock::now() - start_).count();
    }

    asio::io_context& context_;
    std::FILE* file_;
    std::string name_;
    // Both starting points are taken when the Recorder is built, just before the session starts.
    steady_clock::time_point start_ = steady_clock::now();
    std::int64_t start_wall_us_ = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
};

}  // namespace

int run_record(int argc, char** argv) {
    auto read =
        read_verb_args("record", record_options_table(), record_usage(), argc, argv, 2, "expected a URL and a FILE");
    if (const int* status = std::get_if<int>(&read)) return *status;
    const ParsedArgs& args = std::get<ParsedArgs>(read);
    auto limited = session_limits(args);
    if (auto* error = std::get_if<std::string>(&limited)) return usage_error("record", *error);
    const SessionLimits limits = std::get<SessionLimits>(limited);
    const std::string& url = args.operands[0];
    const std::string& path = args.operands[1];
    UrlStep step = url_step(url);
    if (!step.target) {
        say("Error: " + step.line);
        return 1;
    }
    const bool to_stdout = path == "-";
    // "wx" makes fopen fail when the file already exists, so an earlier recording is never
    // overwritten; strerror(errno) below then names the cause.
    std::FILE* file = to_stdout ? stdout : std::fopen(path.c_str(), "wx");
    if (file == nullptr) {
        say("Error: cannot create " + path + ": " + std::strerror(errno));
        return 1;
    }
    const std::string name = to_stdout ? "standard output" : path;

    asio::io_context context(1);
    Recorder recorder(*step.target, context, file, name);
    const SessionRun run = run_observed_session(context, url, recorder, limits);
    // A message over the client's limits ends the connection unread: a line
    // says so, so that a check of the recording fails as the client did.
    if (run.end &&
        (run.end->error == feed::FeedError::frame_too_big || run.end->error == feed::FeedError::message_too_big ||
         run.end->error == boost::beast::websocket::error::message_too_big)) {
        recorder.dropped("a " + feed::network_failure_words(run.end->error) + ", which ends the client's connection");
    }

    // Standard output is flushed but never closed. A close failure is kept only when no earlier
    // write error was, so the first cause is the one reported.
    int closed = to_stdout ? std::fflush(file) : std::fclose(file);
    if (closed != 0 && recorder.write_errno == 0) recorder.write_errno = errno;
    // A connection that never opened leaves nothing worth keeping: the file this run created with
    // "wx" is removed, and standard output is left as it is.
    if (!recorder.opened()) {
        if (!to_stdout) std::remove(path.c_str());
        say(error_text(run.stalled ? recorder.stalled(limits.connect)
                       : run.end   ? recorder.failure(run.end->error)
                                   : recorder.interrupted()));
        return 1;
    }
    bool failed = false;
    // After a write error, the context stop is what ended the connection, so no end line is
    // written for it.
    if (run.end && recorder.write_errno == 0) {
        const ConnectionEnd end = connection_end(run.end->error, recorder.ending());
        say(end.line);
        // A close frame of any code ends the session as the protocol means.
        failed = !recorder.ending().close_frame;
    }
    std::string kept =
        "kept " + std::to_string(recorder.kept) + (recorder.kept == 1 ? " message" : " messages") + " in " + name;
    if (recorder.skipped != 0) {
        kept += "; skipped " + std::to_string(recorder.skipped) +
                (recorder.skipped == 1 ? " binary message that is not UTF-8" : " binary messages that are not UTF-8");
    }
    if (run.interrupted) kept += "; " + stopped_by(run);
    // The dereference needs limits.reading to hold a value whenever read_whole_time is set.
    if (run.read_whole_time) kept += "; stopped after " + std::to_string(limits.reading->count()) + " s";
    say(kept);
    // After the count, so that the last line says what went wrong.
    if (recorder.write_errno != 0) {
        say("Error: cannot write " + name + ": " + std::strerror(recorder.write_errno));
        return 1;
    }
    // Write errors were handled above, so only the connection's end decides the status here.
    return failed ? 1 : 0;
}

}  // namespace tv::feed_tool
