#pragma once

#include <string_view>

namespace tv::tui {

// The terminal modes a full-screen session turns on, and the sequences that
// turn them off again. Every path that gives the terminal back (quit, error,
// signal, suspend) writes these same bytes.

// Alternate screen on, then mouse buttons, drags and all motion reported in
// the urxvt and SGR encodings, then bracketed paste (a paste arrives between
// markers instead of as typed keys).
inline constexpr std::string_view enter_screen_sequence =
    "\x1b[?1049h\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1015h\x1b[?1006h"
    "\x1b[?2004h";
// Bracketed paste off, alternate screen off (the earlier screen comes back),
// then mouse reporting off in the reverse order of set-up.
inline constexpr std::string_view leave_screen_sequence =
    "\x1b[?2004l"
    "\x1b[?1049l\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
inline constexpr std::string_view show_cursor_sequence = "\x1b[?25h";

}  // namespace tv::tui
