#include "cli/args.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "cli/command_line.hpp"

namespace tv::cli {

namespace {

// Styling only on a terminal, and not where the user or the terminal declines
// it (NO_COLOR set, TERM=dumb).
bool wants_styles(int fd) {
    if (isatty(fd) != 1) return false;
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && *no_color != '\0') return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::string_view(term) != "dumb";
}

void write_all(std::FILE* stream, const std::string& text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

Args read_command_line(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);

    CommandLineOutcome outcome =
        parse_command_line(arguments, StreamStyles{wants_styles(STDOUT_FILENO), wants_styles(STDERR_FILENO)});
    if (Args* args = std::get_if<Args>(&outcome)) return std::move(*args);

    // A reader that went away (`tickvane --help | head -1`) must not turn help
    // into a death by signal: the texts are best effort, the status is not.
    std::signal(SIGPIPE, SIG_IGN);
    const CommandLineExit& exit = std::get<CommandLineExit>(outcome);
    write_all(stdout, exit.out);
    write_all(stderr, exit.err);
    std::exit(exit.status);
}

}  // namespace tv::cli
