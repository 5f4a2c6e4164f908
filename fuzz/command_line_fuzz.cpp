// Any argument bytes give either Args or an exit report with text to print.
// The input is split at NUL bytes into the arguments after the program path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.hpp"

namespace {

// Reports echo what was typed, but no control character reaches the terminal:
// line feeds only, and in a styled text the report's own CSI sequences.
bool holds_no_stray_control(const std::string& text, bool styled) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (c == '\n' || (styled && c == 0x1b && next == '[')) continue;
        if (c < 0x20 || c == 0x7f || (c == 0xc2 && next >= 0x80 && next < 0xa0)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> argv{"tickvane"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            argv.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    argv.push_back(current);
    const tv::cli::StreamStyles styles{.out = size % 2 == 0, .err = size % 3 == 0};
    const tv::cli::CommandLineOutcome outcome = tv::cli::parse_command_line(argv, styles);
    if (const auto* exit = std::get_if<tv::cli::CommandLineExit>(&outcome)) {
        if (exit->out.empty() && exit->err.empty()) __builtin_trap();  // an exit always explains itself
        if (!holds_no_stray_control(exit->out, styles.out) || !holds_no_stray_control(exit->err, styles.err)) {
            __builtin_trap();
        }
    }
    return 0;
}
