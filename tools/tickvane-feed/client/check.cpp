#include "client/check.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/feed_defaults.hpp"
#include "client/client_screen.hpp"
#include "client/decode_report.hpp"
#include "client/message_causes.hpp"
#include "client/row_keys.hpp"
#include "client/screen_verdict.hpp"
#include "client/shown_text.hpp"
#include "client/verb_options.hpp"
#include "feed/connect/frame_limiter.hpp"
#include "feed/decode/decode.hpp"
#include "model/app.hpp"
#include "recording/line_reader.hpp"
#include "recording/recording.hpp"
#include "recording/recording_reader.hpp"

namespace tv::feed_tool {

namespace {

std::string check_help() {
    return "Usage: tickvane-feed check [--lines] FILE...\n"
           "\n"
           "Decode feed messages as the client does and give each one line with its\n"
           "judgement: \"ok\" with the message type and row count, \"warning:\" or\n"
           "\"error:\" with the cause (rows are counted from 0). A message's further\n"
           "faults follow on \"also:\" lines, and a rejection is followed by a line with\n"
           "the message around the fault. A message over the client's limit of " +
           feed::FrameLimiter::max_message_words() +
           " is rejected\n"
           "without being read whole, and one that is not UTF-8 is named with the byte\n"
           "where it stops being so. Row keys the client does not know, and so ignores,\n"
           "are named with the nearest known key. After more than one message, a summary\n"
           "counts the messages by judgement and the causes by kind, each with its first\n"
           "place. A file read with --lines that holds no message fails, as does a\n"
           "recording whose times go back.\n"
           "\n" +
           std::string(verdict_pointer) +
           "\n"
           "Arguments:\n"
           "  FILE      a file holding one message; - reads standard input\n"
           "\n" +
           options_help(check_options_table()) + "\n" +
           "Ctrl+C (SIGINT) or SIGTERM stops it: the summary so far follows, and the last\n"
           "line names the input it stopped reading.\n" +
           std::string(exit_statuses) + "A file that cannot be read is a failure too.\n";
}

// The largest message the client reads; a larger one drops its connection.
constexpr std::size_t client_limit = feed::FrameLimiter::max_message;

struct CheckOptions {
    bool lines = false;
    std::vector<std::string> files;
};

// What the messages checked so far came to.
struct Verdicts {
    CauseCount causes;
    Verdict verdict;
    std::string stopped;  // "stopped by SIGINT while reading ..." once a signal came
    // The client's state with every message applied as the client applies it.
    model::App client = model::App::create(base::default_row_limit);
};

void apply_to_client(model::App& client, feed::DecodeResult&& decoded) {
    auto* message = std::get_if<feed::WsMessage>(&decoded);
    if (message == nullptr) return;
    if (auto* snapshot = std::get_if<feed::Snapshot>(message)) {
        model::apply_snapshot(client, std::move(snapshot->symbols));
    } else if (auto* update = std::get_if<feed::Update>(message)) {
        model::apply_update(client, update->symbols);
    }
}

// The signal that asks check to stop, once one came: reading ends at the next
// line, or at once when a read waits, and the summary so far is given.
volatile std::sig_atomic_t stop_signal = 0;

void note_stop(int signal) { stop_signal = signal; }

// SIGINT and SIGTERM interrupt a read that waits rather than let it go on.
void stop_on_signals() {
    struct sigaction action {};
    action.sa_handler = note_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// "stopped by SIGINT while reading <stdin> after line 3"
std::string stopped_while(const std::string& what, std::string_view when = "while reading ") {
    return std::string("stopped by ") + (stop_signal == SIGTERM ? "SIGTERM " : "SIGINT ") + std::string(when) + what;
}

void print_outcome(const std::string& where, const std::string& outcome) {
    const std::string line = where + ": " + outcome + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Gives a message its one judgement, the worst of its faults, on its line;
// the message's other faults follow on lines of their own.
void judge(const std::string& where, const std::string& ok, const std::vector<NamedFault>& faults, Verdicts& verdicts) {
    for (const NamedFault& named : faults) verdicts.verdict.add(where + ": ", named.fault);
    verdicts.causes.add(where, faults);
    const std::vector<std::string> lines = judgement_lines(faults);
    if (lines.empty()) return print_outcome(where, ok);
    for (const std::string& line : lines) print_outcome(where, line);
}

// A rejection that is a failure whatever the message held.
void reject(const std::string& where, const std::string& reason, Verdicts& verdicts) {
    judge(where, "", {rejection_fault(reason)}, verdicts);
}

std::string size_reason(std::uint64_t length) {
    return "the message is " + std::to_string(length) + " bytes, over the client's limit of " +
           feed::FrameLimiter::max_message_words() + " (" + std::to_string(client_limit) + " bytes)";
}

// Up to 80 characters of the message around byte `at`.
std::string excerpt(std::string_view text, std::size_t at) {
    constexpr std::size_t before = 40, width = 80;
    const std::size_t from = std::min(at, text.size()) > before ? std::min(at, text.size()) - before : 0;
    const std::string lead = from > 0 ? "..." : "";
    return lead + shown_bytes(text.substr(from, width), width - lead.size());
}

// Checks one message: its judgement, and a rejection's excerpt.
// True when the message is rejected.
bool check_message(const std::string& where, std::string_view message, Verdicts& verdicts) {
    if (message.size() > client_limit) {
        reject(where, size_reason(message.size()), verdicts);
        return true;
    }
    if (const auto invalid = invalid_utf8_at(message)) {
        reject(where, "not valid UTF-8 at byte " + std::to_string(*invalid), verdicts);
        print_outcome(where, "near byte " + std::to_string(*invalid) + ": " + excerpt(message, *invalid));
        return true;
    }
    feed::DecodeResult result = feed::decode_message(message);
    judge(where, outcome_text(result), named_faults(message, result), verdicts);
    const auto* rejection = std::get_if<feed::Rejection>(&result);
    if (rejection != nullptr) {
        print_outcome(where, "near byte " + std::to_string(rejection->at) + ": " + excerpt(message, rejection->at));
    }
    const bool rejected = rejection != nullptr;
    apply_to_client(verdicts.client, std::move(result));
    return rejected;
}

// A line that starts as a recording line does: an object whose first key is "at".
bool starts_like_recording(std::string_view start) {
    std::size_t at = start.find_first_not_of(" \t");
    if (at == std::string_view::npos || start[at] != '{') return false;
    at = start.find_first_not_of(" \t", at + 1);
    return at != std::string_view::npos && start.substr(at).starts_with("\"at\"");
}

// Checks one message per line, as the lines arrive: a bare message is not
// held past the client's limit, a recording line not past the reader's.
// False when the file cannot be read.
bool check_lines(const std::string& path, const std::string& label, Verdicts& verdicts) {
    auto reader = LineReader::open(path, [](std::string_view start) {
        return starts_like_recording(start) ? LineReader::max_line : client_limit;
    });
    if (!reader) {
        std::fprintf(stderr, "tickvane-feed check: cannot read %s: %s\n", path.c_str(), reader.error().message.c_str());
        return false;
    }
    LineReader& lines = reader.value();
    lines.stop_on_signal([] { return stop_signal != 0; });
    const std::uint64_t messages_before = verdicts.causes.messages();
    std::optional<std::int64_t> previous_at_us;
    for (;;) {
        auto line = stop_signal == 0 ? lines.next() : base::Result<std::optional<std::string_view>>(std::nullopt);
        if (!line && stop_signal != 0) line = std::optional<std::string_view>();
        if (!line) {
            std::fprintf(stderr, "tickvane-feed check: cannot read %s: %s\n", path.c_str(),
                         line.error().message.c_str());
            return false;
        }
        if (!line.value()) {
            if (stop_signal != 0) {
                verdicts.stopped = stopped_while(label + " after line " + std::to_string(lines.line_number()));
            }
            if (verdicts.causes.messages() == messages_before) {
                const Fault empty{"no message (the client would show no rows)", "empty inputs", true};
                print_outcome(label, "error: " + empty.cause);
                verdicts.verdict.add(label + ": ", empty);
                verdicts.causes.note(label, {empty, empty.cause, ""});
            }
            return true;
        }
        const std::string_view text = *line.value();
        if (text.empty()) continue;
        const std::string where = label + ":" + std::to_string(lines.line_number());
        if (lines.cut()) {
            if (starts_like_recording(text)) {
                reject(where, "bad recording line: longer than 512 MiB", verdicts);
            } else {
                reject(where, size_reason(lines.length()), verdicts);
            }
            continue;
        }
        // A recording line cut short is still one, though it no longer parses.
        if (!is_recording_line(text) && !starts_like_recording(text)) {
            check_message(where, text, verdicts);
            continue;
        }
        auto recorded = parse_recording_line(text);
        if (!recorded) {
            reject(where, "bad recording line: " + recorded.error().message, verdicts);
            continue;
        }
        if (auto disorder = arrival_out_of_order(previous_at_us, recorded.value().at_us)) {
            reject(where, "bad recording line: " + *disorder, verdicts);
            continue;
        }
        previous_at_us = recorded.value().at_us;
        if (recorded.value().dropped) {
            reject(where, *recorded.value().dropped + " (not kept by the recorder)", verdicts);
            continue;
        }
        check_message(where, recorded.value().text, verdicts);
    }
}

// The start of a file, up to the client's limit and one byte more, and how
// long it is and how many line breaks it has inside; what lies past the limit
// is counted and dropped as it is read.
struct Input {
    std::string held;
    std::uint64_t length = 0;
    std::uint64_t inner_breaks = 0;  // line feeds with something after them
};

bool read_input(const std::string& path, Input& input) {
    const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<char> chunk(1 << 16);
    bool pending_break = false;
    bool failed = false;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR && stop_signal == 0) continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        const std::string_view bytes(chunk.data(), static_cast<std::size_t>(got));
        // Once past one read, room for the most the client takes, reserved at once.
        if (input.length > 0 && input.held.capacity() <= client_limit) input.held.reserve(client_limit + 1);
        input.length += bytes.size();
        if (input.held.size() <= client_limit) {
            input.held.append(bytes.substr(0, client_limit + 1 - input.held.size()));
        }
        for (const char c : bytes) {
            if (pending_break && c != '\n' && c != '\r' && c != ' ' && c != '\t') {
                ++input.inner_breaks;
                pending_break = false;
            }
            if (c == '\n') pending_break = true;
        }
    }
    const int read_errno = errno;
    if (fd != STDIN_FILENO) ::close(fd);
    errno = read_errno;
    return !failed;
}

void print_summary(const Verdicts& verdicts) {
    for (const std::string& line : verdicts.causes.lines()) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
}

}  // namespace

int run_check(int argc, char** argv) {
    auto read = read_verb_args("check", check_options_table(), check_help(), argc, argv);
    if (const int* status = std::get_if<int>(&read)) return *status;
    const ParsedArgs& args = std::get<ParsedArgs>(read);
    CheckOptions options{.lines = args.has("--lines"), .files = args.operands};
    if (options.files.empty()) return usage_error("check", "no FILE given");

    // Each verdict shows as soon as its line has been read, also into a pipe.
    if (options.lines) std::setvbuf(stdout, nullptr, _IOLBF, 0);
    stop_on_signals();
    Verdicts verdicts;
    bool unreadable = false;
    for (const std::string& path : options.files) {
        const std::string label = path == "-" ? "<stdin>" : path;
        if (stop_signal != 0) {
            verdicts.stopped = stopped_while(label, "before reading ");
            break;
        }
        if (options.lines) {
            unreadable = !check_lines(path, label, verdicts) || unreadable;
            continue;
        }
        Input input;
        if (!read_input(path, input)) {
            if (stop_signal != 0) {
                verdicts.stopped = stopped_while(label);
                break;
            }
            std::fprintf(stderr, "tickvane-feed check: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
            unreadable = true;
            continue;
        }
        bool rejected = true;
        if (input.length > client_limit) {
            reject(label, size_reason(input.length), verdicts);
        } else {
            rejected = check_message(label, input.held, verdicts);
        }
        if (!rejected) continue;
        if (input.inner_breaks > 0) {
            print_outcome(label, "the input has " + std::to_string(input.inner_breaks + 1) +
                                     " lines; to check one message per line, use --lines");
        } else if (starts_like_recording(input.held)) {
            print_outcome(label, "the input is a recording line; to check the message it holds, use --lines");
        }
    }
    // A recording is the client's session: what it lists at the end counts too.
    if (options.lines && verdicts.causes.messages() > 0 && !verdicts.verdict.failed()) {
        if (std::optional<Fault> fault = listing_fault(verdicts.client)) {
            print_outcome("at the end", "error: " + fault->cause);
            verdicts.verdict.add("", *fault);
            verdicts.causes.note("the end", {*fault, fault->cause, ""});
        }
    }
    const bool stopped = !verdicts.stopped.empty();
    if (stopped && !options.lines && verdicts.causes.messages() == 0) {
        verdicts.verdict.add("", {"no message (the client would show no rows)", "empty inputs", true});
    }
    if (verdicts.causes.messages() > 1 || (stopped && verdicts.causes.messages() > 0)) print_summary(verdicts);
    std::string last;
    if (verdicts.verdict.failed() || verdicts.verdict.warned()) last = verdicts.verdict.last_line("");
    if (stopped) last += (last.empty() ? "" : "; ") + verdicts.stopped;
    if (!last.empty()) {
        last += "\n";
        std::fwrite(last.data(), 1, last.size(), stdout);
    }
    std::fflush(stdout);
    // A file that cannot be read goes wrong while running, as a server that fails does.
    if (unreadable) return 1;
    return verdicts.verdict.failed() ? 1 : 0;
}

}  // namespace tv::feed_tool
