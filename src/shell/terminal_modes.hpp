#pragma once

#include "base/result.hpp"
#include "shell/terminal.hpp"

namespace tv::shell {

// Writes and flushes the enter sequence; raw mode is switched on before.
base::Result<void> enter_screen();

// The quit sequence: raw mode off, leave the alternate screen and mouse
// reporting, show the cursor. Stops at the first failure.
base::Result<void> restore_terminal(Terminal& terminal);

// The same steps after a failure, each tried whatever became of the others.
// `terminal` is null when the failure came before the terminal object existed.
void restore_terminal_best_effort(Terminal* terminal);

}  // namespace tv::shell
