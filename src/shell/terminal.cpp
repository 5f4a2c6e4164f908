#include "shell/terminal.hpp"

#include <cstdio>

Screen Screen::blank(TerminalSize size) {
    Rect area{0, 0, size.columns, size.rows};
    return Screen{Buffer::empty(area), Buffer::empty(area), size, std::nullopt};
}

Result<std::unique_ptr<Terminal>> Terminal::create() {
    Result<TerminalSize> size = query_terminal_size();
    if (!size) return size.error();
    return std::make_unique<Terminal>(size.value());
}

Terminal::Terminal(TerminalSize size) : screen_(Screen::blank(size)) {}

Terminal::~Terminal() {
    if (!cursor_hidden_) return;
    Result<void> shown = show_cursor();
    if (!shown) std::fprintf(stderr, "Failed to show the cursor: %s\n", shown.error().message.c_str());
}

Result<void> Terminal::show_cursor() {
    if (Result<void> wrote = write_stdout("\x1b[?25h"); !wrote) return wrote;
    if (Result<void> flushed = flush_stdout(); !flushed) return flushed;
    cursor_hidden_ = false;
    return {};
}
