#include "client/check.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/decode_report.hpp"
#include "feed/decode/decode.hpp"
#include "recording/line_reader.hpp"
#include "recording/recording.hpp"

namespace tv::feed_tool {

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
    "  --lines   read one message per line (empty lines are skipped); reads\n"
    "            recordings made by 'tickvane-feed record' too\n"
    "  --help    print this help\n"
    "\n"
    "Exit status: 0 when every message decodes, 1 when any is rejected,\n"
    "2 for unusable arguments or unreadable files.\n";

struct CheckOptions {
    bool lines = false;
    std::vector<std::string> files;
};

// The whole content of a file, or of standard input for "-"; false with errno
// set when it cannot be read.
bool read_all(const std::string& path, std::string& content) {
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    const int read_errno = errno;
    if (file != stdin) std::fclose(file);
    errno = read_errno;
    return !failed;
}

void print_outcome(const std::string& where, const std::string& outcome) {
    const std::string line = where + ": " + outcome + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Checks one message; returns whether it decoded.
bool check_message(const std::string& where, std::string_view message) {
    const feed::DecodeResult result = feed::decode_message(message);
    print_outcome(where, outcome_text(result));
    return std::holds_alternative<feed::WsMessage>(result);
}

// Checks one message per line, as it reads them: a recording of any length
// needs no more memory than its longest line. A recording line is checked by
// the message it holds. False when the file cannot be read.
bool check_lines(const std::string& path, const std::string& label, bool& all_ok) {
    auto reader = LineReader::open(path);
    if (!reader) {
        std::fprintf(stderr, "tickvane-feed check: cannot read %s: %s\n", path.c_str(), reader.error().message.c_str());
        return false;
    }
    for (;;) {
        auto line = reader.value().next();
        if (!line) {
            std::fprintf(stderr, "tickvane-feed check: cannot read %s: %s\n", path.c_str(),
                         line.error().message.c_str());
            return false;
        }
        if (!line.value()) return true;
        const std::string_view text = *line.value();
        if (text.empty()) continue;
        const std::string where = label + ":" + std::to_string(reader.value().line_number());
        if (!is_recording_line(text)) {
            all_ok = check_message(where, text) && all_ok;
            continue;
        }
        auto recorded = parse_recording_line(text);
        if (!recorded) {
            print_outcome(where, "bad recording line: " + recorded.error().message);
            all_ok = false;
            continue;
        }
        all_ok = check_message(where, recorded.value().text) && all_ok;
    }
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
        const std::string label = path == "-" ? "<stdin>" : path;
        if (options.lines) {
            unreadable = !check_lines(path, label, all_ok) || unreadable;
            continue;
        }
        std::string content;
        if (!read_all(path, content)) {
            std::fprintf(stderr, "tickvane-feed check: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
            unreadable = true;
            continue;
        }
        all_ok = check_message(label, content) && all_ok;
    }
    std::fflush(stdout);
    if (unreadable) return 2;
    return all_ok ? 0 : 1;
}

}  // namespace tv::feed_tool
