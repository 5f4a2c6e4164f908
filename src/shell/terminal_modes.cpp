/*
 * Writes the sequences that take over and give back the terminal. enter_screen runs once raw mode
 * is on; restore_terminal turns raw mode off, leaves the screen and shows the cursor, returning
 * the first error; the best-effort form tries every step and ignores each result.
 */
#include "shell/terminal_modes.hpp"

#include "tui/terminal/screen_modes.hpp"
#include "tui/terminal/terminal_io.hpp"

namespace tv::shell {

base::Result<void> enter_screen() {
    if (base::Result<void> wrote = tui::write_stdout(tui::enter_screen_sequence); !wrote) return wrote;
    return tui::flush_stdout();
}

base::Result<void> restore_terminal(Terminal& terminal) {
    if (base::Result<void> raw = tui::disable_raw_mode(); !raw) return raw;
    if (base::Result<void> wrote = tui::write_stdout(tui::leave_screen_sequence); !wrote) return wrote;
    if (base::Result<void> flushed = tui::flush_stdout(); !flushed) return flushed;
    return terminal.show_cursor();
}

void restore_terminal_best_effort(Terminal* terminal) {
    (void)tui::disable_raw_mode();
    (void)tui::write_stdout(tui::leave_screen_sequence);
    (void)tui::flush_stdout();
    // Without a terminal object there is no hidden-cursor flag, so the show sequence is written
    // directly.
    if (terminal != nullptr) {
        // A failure here is reported when the terminal object is released.
        (void)terminal->show_cursor();
    } else {
        (void)tui::write_stdout(tui::show_cursor_sequence);
        (void)tui::flush_stdout();
    }
}

}  // namespace tv::shell
