/*
 * Builds the screen state and the terminal object. create sizes blank buffers from a terminal size
 * query, forget drops the remembered size and frame so that the next draw repaints every cell, and
 * the destructor shows the cursor again if a frame hid it.
 */
#include "shell/terminal.hpp"

#include <cstdio>

#include "tui/terminal/screen_modes.hpp"

namespace tv::shell {

Screen Screen::blank(tui::TerminalSize size) {
    tui::Rect area{0, 0, size.columns, size.rows};
    return Screen{tui::Buffer::empty(area), tui::Buffer::empty(area), size, std::nullopt, {}};
}

void Screen::forget() {
    // A size the terminal never has makes the next frame start afresh.
    size = tui::TerminalSize{};
    shown.reset();
}

base::Result<std::unique_ptr<Terminal>> Terminal::create() {
    base::Result<tui::TerminalSize> size = tui::query_terminal_size();
    if (!size) return size.error();
    return std::make_unique<Terminal>(size.value());
}

Terminal::Terminal(tui::TerminalSize size) : screen_(Screen::blank(size)) {}

Terminal::~Terminal() {
    // Nothing to undo when no frame hid the cursor or show_cursor already succeeded.
    if (!cursor_hidden_) return;
    base::Result<void> shown = show_cursor();
    if (!shown) std::fprintf(stderr, "Failed to show the cursor: %s\n", shown.error().message.c_str());
}

base::Result<void> Terminal::show_cursor() {
    if (base::Result<void> wrote = tui::write_stdout(tui::show_cursor_sequence); !wrote) return wrote;
    if (base::Result<void> flushed = tui::flush_stdout(); !flushed) return flushed;
    // Cleared only after the flush succeeds, so a failed attempt leaves the destructor to try
    // again.
    cursor_hidden_ = false;
    return {};
}

}  // namespace tv::shell
