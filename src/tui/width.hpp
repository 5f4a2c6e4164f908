#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tv::tui {

// What is drawn in place of an invisible format character (U+FFFD).
inline constexpr char32_t replacement_char = 0xfffd;

// True for the format characters (Unicode general category Cf: zero-width
// spaces and joiners, bidirectional controls, the byte-order mark, the soft
// hyphen...). They would hide in a text or reorder what follows it, so they
// are drawn as one replacement character each and never reach the terminal.
bool is_format_char(char32_t c);

// Display columns of one code point as drawn: 0 for combining marks, 1 for a
// format character (drawn as the replacement), 2 for East Asian wide and
// fullwidth characters, 1 otherwise.
int char_width(char32_t c);

// True for C0 controls, DEL and C1 controls: bytes that would steer the
// terminal rather than show as text.
inline bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

// Display columns of a whole text, control characters counting 0.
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
