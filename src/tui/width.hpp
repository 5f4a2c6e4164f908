#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tv::tui {

// Display columns of one code point as drawn (base::drawn_char): 0 for
// combining marks, 2 for East Asian wide and fullwidth characters, 1
// otherwise, a control or format character drawn as U+FFFD included.
int char_width(char32_t c);

// True for C0 controls, DEL and C1 controls: in input, keys rather than text.
inline bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

// Display columns of a whole text as drawn.
std::size_t text_width(std::string_view text);

// The longest start of `text` that takes at most `columns` display columns.
std::string_view head_columns(std::string_view text, std::size_t columns);

// `text` when it takes at most `columns` display columns; otherwise its
// longest start that leaves room for "…", followed by "…", so a cut text never
// reads as a shorter whole one.
std::string cut_with_ellipsis(std::string_view text, std::size_t columns);

// The longest end of `text` that takes at most `columns` display columns and
// starts with a character of its own (not a mark left from one cut off).
std::string_view tail_columns(std::string_view text, std::size_t columns);

}  // namespace tv::tui
