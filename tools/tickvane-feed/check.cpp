/*
 * Implements the check subcommand. run_check parses arguments into CheckOptions and reads each
 * file, or standard input for "-", whole with read_all. It passes each text to check_text, which
 * decodes either the whole text or each non-empty line and prints one outcome line per message to
 * standard output. Read failures go to standard error and make the exit status 2, which outranks
 * the 1 of a rejected message.
 */
#include "check.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "feed/decode/decode.hpp"

namespace {

const char* const check_help =
    "Usage: tickvane-feed check [--lines] FILE...\n"
    "\n"
    "Decode feed messages as the client does and report each one: \"ok\" with the\n"
    "message type and row count, or \"rejected\" with the reason (rows are counted\n"
    "from 0).\n"
    "\n"
    "Arguments:\n"
    "  FILE      a file holding one message; - reads standard input\n"
    "\n"
    "Options:\n"
    "  --lines   read one message per line (empty lines are skipped)\n"
    "  --help    print this help\n"
    "\n"
    "Exit status: 0 when every message decodes, 1 when any is rejected,\n"
    "2 for unusable arguments or unreadable files.\n";

struct CheckOptions {
    bool lines = false;
    std::vector<std::string> files;
};

std::string rows_text(std::size_t count) { return std::to_string(count) + (count == 1 ? " row" : " rows"); }

// A rejection yields its reason; otherwise a snapshot or an update reports its row count, and any
// other message falls through to "ok ping".
std::string outcome_text(const DecodeResult& result) {
    if (const auto* rejection = std::get_if<Rejection>(&result)) return "rejected: " + rejection->reason;
    const auto& message = std::get<WsMessage>(result);
    if (const auto* snapshot = std::get_if<Snapshot>(&message)) return "ok snapshot " + rows_text(snapshot->symbols.size());
    if (const auto* update = std::get_if<Update>(&message)) return "ok update " + rows_text(update->symbols.size());
    return "ok ping";
}

// The whole content of a file, or of standard input for "-"; false with errno
// set when it cannot be read.
bool read_all(const std::string& path, std::string& content) {
    // Standard input is never closed here; other paths open in binary mode so no line-ending
    // translation reaches the decoder.
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    // errno is saved because fclose may change it, so the caller's strerror still describes the
    // read failure.
    const int read_errno = errno;
    if (file != stdin) std::fclose(file);
    errno = read_errno;
    return !failed;
}

// Checks the messages of one text; returns whether all of them decoded.
bool check_text(const std::string& label, std::string_view text, bool lines) {
    bool all_ok = true;
    auto report = [&](const std::string& where, std::string_view message) {
        const DecodeResult result = decode_message(message);
        all_ok = all_ok && std::holds_alternative<WsMessage>(result);
        const std::string line = where + ": " + outcome_text(result) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    };
    if (!lines) {
        report(label, text);
        return all_ok;
    }
    std::size_t number = 1;
    // Numbering starts at 1 and empty lines still advance it, so labels match the file's lines;
    // e.g. "a\n\nb" reports ":1" and ":3". A trailing newline ends the loop without an extra
    // report.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) report(label + ":" + std::to_string(number), line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        ++number;
    }
    return all_ok;
}

int usage_error(const std::string& message) {
    std::fprintf(stderr, "tickvane-feed check: %s\nRun 'tickvane-feed check --help' for usage.\n", message.c_str());
    return 2;
}

}  // namespace

int run_check(int argc, char** argv) {
    CheckOptions options;
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Tested first: after "--" every argument is a file, and "-" or an empty argument is a
        // file even before it.
        if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
            options.files.push_back(arg);
        } else if (arg == "--") {
            only_files = true;
        } else if (arg == "--lines") {
            options.lines = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(check_help, stdout);
            return 0;
        } else {
            return usage_error("unknown option '" + arg + "'");
        }
    }
    if (options.files.empty()) return usage_error("no FILE given");

    bool all_ok = true;
    bool unreadable = false;
    for (const std::string& path : options.files) {
        std::string content;
        if (!read_all(path, content)) {
            std::fprintf(stderr, "tickvane-feed check: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
            unreadable = true;
            continue;
        }
        const std::string label = path == "-" ? "<stdin>" : path;
        // check_text is called before "&& all_ok", so later files are still checked after a
        // rejection.
        all_ok = check_text(label, content, options.lines) && all_ok;
    }
    std::fflush(stdout);
    if (unreadable) return 2;
    return all_ok ? 0 : 1;
}
