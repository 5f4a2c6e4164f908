#include "client/check.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/feed_defaults.hpp"
#include "client/client_screen.hpp"
#include "client/decode_report.hpp"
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
           "Decode feed messages as the client does and report each one: \"ok\" with the\n"
           "message type and row count, or \"rejected\" with the reason (rows are counted\n"
           "from 0) and the message around the fault. A message over the client's limit\n"
           "of 64 MiB is rejected without being read whole, and one that is not UTF-8 is\n"
           "named with the byte where it stops being so. Row keys the client does not\n"
           "know, and so ignores, are named with the nearest known key. After more than\n"
           "one message, a summary counts the messages and each reason. A file read with\n"
           "--lines that holds no message fails, as does a recording whose times go back.\n"
           "\n" +
           std::string(verdict_rule) +
           "\n"
           "Arguments:\n"
           "  FILE      a file holding one message; - reads standard input\n"
           "\n" +
           options_help(check_options_table()) + "\n" + std::string(exit_statuses) +
           "Unreadable files are unusable arguments too.\n";
}

// The largest message the client reads; a larger one drops its connection.
constexpr std::size_t client_limit = feed::FrameLimiter::max_message;

struct CheckOptions {
    bool lines = false;
    std::vector<std::string> files;
};

// What the messages checked so far came to.
struct Verdicts {
    std::uint64_t messages = 0;
    std::uint64_t rejected = 0;
    std::uint64_t warnings = 0;
    std::map<std::string, std::uint64_t> reasons;  // rejections by reason
    Verdict verdict;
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

void print_outcome(const std::string& where, const std::string& outcome) {
    const std::string line = where + ": " + outcome + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// A rejection that is a failure whatever the message held.
void reject(const std::string& where, const std::string& reason, Verdicts& verdicts) {
    print_outcome(where, "rejected: " + reason);
    ++verdicts.rejected;
    ++verdicts.reasons[reason];
    verdicts.verdict.add(where + ": ", {"rejected: " + reason, "rejected messages", true});
}

std::string size_reason(std::uint64_t length) {
    return "the message is " + std::to_string(length) + " bytes, over the client's limit of 64 MiB (" +
           std::to_string(client_limit) + " bytes)";
}

// Up to 80 characters of the message around byte `at`.
std::string excerpt(std::string_view text, std::size_t at) {
    constexpr std::size_t before = 40, width = 80;
    const std::size_t from = std::min(at, text.size()) > before ? std::min(at, text.size()) - before : 0;
    const std::string lead = from > 0 ? "..." : "";
    return lead + shown_bytes(text.substr(from, width), width - lead.size());
}

// Checks one message; the verdict, a rejection's excerpt and the warnings
// about unknown row keys are printed.
void check_message(const std::string& where, std::string_view message, Verdicts& verdicts) {
    ++verdicts.messages;
    if (message.size() > client_limit) return reject(where, size_reason(message.size()), verdicts);
    if (const auto invalid = invalid_utf8_at(message)) {
        reject(where, "not valid UTF-8 at byte " + std::to_string(*invalid), verdicts);
        print_outcome(where, "near byte " + std::to_string(*invalid) + ": " + excerpt(message, *invalid));
        return;
    }
    feed::DecodeResult result = feed::decode_message(message);
    const std::vector<Fault> faults = message_faults(message, result);
    for (const Fault& fault : faults) verdicts.verdict.add(where + ": ", fault);
    if (const auto* rejection = std::get_if<feed::Rejection>(&result)) {
        print_outcome(where, "rejected: " + rejection->reason);
        ++verdicts.rejected;
        ++verdicts.reasons[rejection->reason];
        print_outcome(where, "near byte " + std::to_string(rejection->at) + ": " + excerpt(message, rejection->at));
        return;
    }
    print_outcome(where, outcome_text(result));
    for (const Fault& fault : faults) {
        print_outcome(where, (fault.failure ? "error: " : "warning: ") + fault.cause);
        ++verdicts.warnings;
    }
    apply_to_client(verdicts.client, std::move(result));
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
    const std::uint64_t messages_before = verdicts.messages;
    std::optional<std::int64_t> previous_at_us;
    for (;;) {
        auto line = lines.next();
        if (!line) {
            std::fprintf(stderr, "tickvane-feed check: cannot read %s: %s\n", path.c_str(),
                         line.error().message.c_str());
            return false;
        }
        if (!line.value()) {
            if (verdicts.messages == messages_before) {
                const Fault empty{"no message (the client would show no rows)", "empty inputs", true};
                print_outcome(label, empty.cause);
                verdicts.verdict.add(label + ": ", empty);
            }
            return true;
        }
        const std::string_view text = *line.value();
        if (text.empty()) continue;
        const std::string where = label + ":" + std::to_string(lines.line_number());
        if (lines.cut()) {
            ++verdicts.messages;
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
            ++verdicts.messages;
            reject(where, "bad recording line: " + recorded.error().message, verdicts);
            continue;
        }
        if (auto disorder = arrival_out_of_order(previous_at_us, recorded.value().at_us)) {
            ++verdicts.messages;
            reject(where, "bad recording line: " + *disorder, verdicts);
            continue;
        }
        previous_at_us = recorded.value().at_us;
        if (recorded.value().dropped) {
            ++verdicts.messages;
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
        if (got < 0 && errno == EINTR) continue;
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
    std::string line = "summary: " + std::to_string(verdicts.messages) + " messages, " +
                       std::to_string(verdicts.messages - verdicts.rejected) + " decoded, " +
                       std::to_string(verdicts.rejected) + " rejected, " + std::to_string(verdicts.warnings) +
                       (verdicts.warnings == 1 ? " warning\n" : " warnings\n");
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::vector<std::pair<std::string, std::uint64_t>> reasons(verdicts.reasons.begin(), verdicts.reasons.end());
    std::stable_sort(reasons.begin(), reasons.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [reason, count] : reasons) {
        line = "rejected " + std::to_string(count) + (count == 1 ? " time: " : " times: ") + reason + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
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
    Verdicts verdicts;
    bool unreadable = false;
    for (const std::string& path : options.files) {
        const std::string label = path == "-" ? "<stdin>" : path;
        if (options.lines) {
            unreadable = !check_lines(path, label, verdicts) || unreadable;
            continue;
        }
        Input input;
        if (!read_input(path, input)) {
            std::fprintf(stderr, "tickvane-feed check: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
            unreadable = true;
            continue;
        }
        const std::uint64_t rejected_before = verdicts.rejected;
        if (input.length > client_limit) {
            ++verdicts.messages;
            reject(label, size_reason(input.length), verdicts);
        } else {
            check_message(label, input.held, verdicts);
        }
        if (verdicts.rejected == rejected_before) continue;
        if (input.inner_breaks > 0) {
            print_outcome(label, "the input has " + std::to_string(input.inner_breaks + 1) +
                                     " lines; to check one message per line, use --lines");
        } else if (starts_like_recording(input.held)) {
            print_outcome(label, "the input is a recording line; to check the message it holds, use --lines");
        }
    }
    // A recording is the client's session: what it lists at the end counts too.
    if (options.lines && verdicts.messages > 0 && !verdicts.verdict.failed()) {
        if (std::optional<Fault> fault = listing_fault(verdicts.client)) verdicts.verdict.add("", *fault);
    }
    if (verdicts.messages > 1) print_summary(verdicts);
    if (verdicts.verdict.failed() || verdicts.verdict.warned()) {
        const std::string last = verdicts.verdict.last_line("") + "\n";
        std::fwrite(last.data(), 1, last.size(), stdout);
    }
    std::fflush(stdout);
    if (unreadable) return 2;
    return verdicts.verdict.failed() ? 1 : 0;
}

}  // namespace tv::feed_tool
