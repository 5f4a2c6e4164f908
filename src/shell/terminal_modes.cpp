#include "shell/terminal_modes.hpp"

#include "tui/terminal_io.hpp"

Result<void> enter_screen() {
    if (Result<void> wrote = write_stdout(enter_screen_sequence); !wrote) return wrote;
    return flush_stdout();
}

Result<void> restore_terminal(Terminal& terminal) {
    if (Result<void> raw = disable_raw_mode(); !raw) return raw;
    if (Result<void> wrote = write_stdout(leave_screen_sequence); !wrote) return wrote;
    if (Result<void> flushed = flush_stdout(); !flushed) return flushed;
    return terminal.show_cursor();
}

void restore_terminal_best_effort(Terminal* terminal) {
    (void)disable_raw_mode();
    (void)write_stdout(leave_screen_sequence);
    (void)flush_stdout();
    if (terminal != nullptr) {
        // A failure here is reported when the terminal object is released.
        (void)terminal->show_cursor();
    } else {
        (void)write_stdout("\x1b[?25h");
        (void)flush_stdout();
    }
}
