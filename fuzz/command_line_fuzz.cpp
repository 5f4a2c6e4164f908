// Any argument bytes give either Args or an exit report with text to print.
// The input is split at NUL bytes into the arguments after the program path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "shell/command_line.hpp"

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
    const StreamStyles styles{.out = size % 2 == 0, .err = size % 3 == 0};
    const CommandLineOutcome outcome = parse_command_line(argv, styles);
    if (const auto* exit = std::get_if<CommandLineExit>(&outcome)) {
        if (exit->out.empty() && exit->err.empty()) __builtin_trap();  // an exit always explains itself
    }
    return 0;
}
