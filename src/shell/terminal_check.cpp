#include "shell/terminal_check.hpp"

#include <unistd.h>

namespace tv::shell {

base::Result<void> check_terminals() {
    // Escape sequences written into a file or a pipe would only corrupt it.
    if (::isatty(STDOUT_FILENO) == 0) return base::Error{"tickvane needs a terminal: standard output is not one"};
    if (::isatty(STDIN_FILENO) == 0) return base::Error{"tickvane needs a terminal: standard input is not one"};
    return {};
}

}  // namespace tv::shell
