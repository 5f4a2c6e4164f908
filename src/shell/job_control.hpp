#pragma once

#include "base/result.hpp"
#include "shell/loop_signals.hpp"
#include "shell/terminal.hpp"

namespace tv::shell {

// Answers a stop asked from outside: gives the terminal back as the quit
// sequence does, stops the process by `stop_signal`, and once continued takes
// the terminal again (see resume_terminal).
base::Result<void> suspend_on_signal(Terminal& terminal, LoopSignals& signals, int stop_signal);

// Takes the terminal again after the process was continued: raw mode, the
// screen modes, and a next frame that repaints every cell, since the shell
// has written over the screen meanwhile. Continued in the background, the
// process stops again first until it is brought to the foreground, as it
// would on touching the terminal there.
base::Result<void> resume_terminal(Terminal& terminal, LoopSignals& signals);

}  // namespace tv::shell
