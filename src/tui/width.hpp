#pragma once

#include <cstddef>
#include <string_view>

namespace tv::tui {

// Display columns of one code point: 0 for combining and format characters,
// 2 for East Asian wide and fullwidth ones, 1 otherwise.
int char_width(char32_t c);

// True for C0 controls, DEL and C1 controls: bytes that would steer the
// terminal rather than show as text.
inline bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

// Display columns of a whole text, control characters counting 0.
std::size_t text_width(std::string_view text);

// The longest start of `text` that takes at most `columns` display columns.
std::string_view head_columns(std::string_view text, std::size_t columns);

// The longest end of `text` that takes at most `columns` display columns and
// starts with a character of its own (not a mark left from one cut off).
std::string_view tail_columns(std::string_view text, std::size_t columns);

}  // namespace tv::tui
