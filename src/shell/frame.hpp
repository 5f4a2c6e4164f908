#pragma once

#include <chrono>
#include <string>

#include "model/app.hpp"
#include "shell/terminal.hpp"

namespace tv::shell {

// Builds one frame for a terminal of `size` into `out`: a clear when the size
// changed, the cells that differ from what the terminal shows, and the cursor
// hide. The renderers run with the state mutex held, and only while they run.
// Afterwards the new frame is what `screen` shows, and `screen.clicks` says
// what it drew where a click acts. A frame drawn from the
// same inputs as the one on screen (rows, view state, connection flag, the
// status words as shown, size) is not composed at all: only the closing reset
// and the cursor hide. `now` dates what the feed brought.
void compose_frame(Screen& screen, tui::TerminalSize size, model::SharedApp& shared, bool no_color, std::string& out,
                   std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// Draws one frame on the terminal of the size the pass queried: composition,
// one write, flush. A failed size query ends the loop with its error.
base::Result<void> draw_frame(Terminal& terminal, model::SharedApp& shared, const base::Result<tui::TerminalSize>& size,
                              std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace tv::shell
