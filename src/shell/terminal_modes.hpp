#pragma once

#include <string_view>

#include "base/result.hpp"
#include "shell/terminal.hpp"

namespace tv::shell {

// Alternate screen on, then mouse buttons, drags and all motion reported in
// the urxvt and SGR encodings.
inline constexpr std::string_view enter_screen_sequence =
    "\x1b[?1049h\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1015h\x1b[?1006h";
// Alternate screen off (the earlier screen comes back), then mouse reporting
// off in the reverse order of set-up.
inline constexpr std::string_view leave_screen_sequence =
    "\x1b[?1049l\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

// Writes and flushes the enter sequence; raw mode is switched on before.
base::Result<void> enter_screen();

// The quit sequence: raw mode off, leave the alternate screen and mouse
// reporting, show the cursor. Stops at the first failure.
base::Result<void> restore_terminal(Terminal& terminal);

// The same steps after a failure, each tried whatever became of the others.
// `terminal` is null when the failure came before the terminal object existed.
void restore_terminal_best_effort(Terminal* terminal);

}  // namespace tv::shell
