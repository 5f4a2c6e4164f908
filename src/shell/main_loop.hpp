#pragma once

#include <chrono>
#include <cstdint>

#include "base/result.hpp"
#include "model/app.hpp"
#include "shell/loop_signals.hpp"
#include "shell/terminal.hpp"
#include "tui/input/input_reader.hpp"
#include "tui/terminal/terminal_io.hpp"

namespace tv::shell {

// Table rows on screen, the page the keys move by: the data rows the table
// view shows in the frame's table region (the height less the summary, the
// table's borders, tab bar, spacer, header and footer), 0 on a short
// terminal, and 20 when the size is unknown.
std::uint64_t visible_rows_for(const base::Result<tui::TerminalSize>& size);

// The clock frames are dated by: the feed's, so that ages agree.
using FrameClock = model::Clock;

// How long a pass waits for input before it draws the next frame anyway.
inline constexpr std::chrono::milliseconds main_loop_input_wait{100};

// Draws a frame, waits up to `input_wait` for one input event and hands key
// events to handle_key, pastes to handle_paste and the mouse's wheel and
// clicks to handle_mouse, until handle_key reports quit (success) or an I/O
// error ends the loop. Every event, a resize included, starts the next pass at
// once. A pass first answers a stop or a continue that `signals` caught: it
// gives the terminal back and stops, or takes the terminal again and repaints
// it whole.
base::Result<void> run_main_loop(Terminal& terminal, model::SharedApp& shared, tui::InputReader& input,
                                 LoopSignals& signals, std::chrono::milliseconds input_wait = main_loop_input_wait,
                                 FrameClock clock = &std::chrono::steady_clock::now);

}  // namespace tv::shell
