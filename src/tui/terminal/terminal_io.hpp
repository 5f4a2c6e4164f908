#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"

namespace tv::tui {

struct TerminalSize {
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
    bool operator==(const TerminalSize&) const = default;
};

// Raw mode on standard input when it is a terminal, otherwise on /dev/tty: no
// echo, no line editing, no signal characters, no software flow control, no
// carriage-return translation, no output post-processing, 8-bit characters.
// The settings it replaces are kept in process-wide storage so that
// restore_terminal_from_signal() can put them back. Called again while raw
// mode is on, it applies the raw settings once more.
base::Result<void> enable_raw_mode();
// Puts the saved settings back; does nothing when raw mode is not on.
base::Result<void> disable_raw_mode();
bool raw_mode_enabled();
// The descriptor raw mode is on: standard input, or the opened /dev/tty.
// Standard input while raw mode has never been switched on.
int input_fd();

// The size of the controlling terminal (/dev/tty), falling back to standard output.
base::Result<TerminalSize> query_terminal_size();

// Writes all of `bytes` to standard output, retrying after EINTR and partial writes.
base::Result<void> write_stdout(std::string_view bytes);
// Output is not buffered here, so there is nothing to flush; kept so callers
// can say where a flush belongs.
base::Result<void> flush_stdout();

// Async-signal-safe best effort, for signal handlers and error paths: raw mode
// off, then leave_screen_sequence and show_cursor_sequence (screen_modes.hpp).
// Uses only write(2) and tcsetattr(3). Does nothing while raw mode is off, so
// a terminal already given back (a stopped program) is left as it is.
void restore_terminal_from_signal();

}  // namespace tv::tui
