#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.hpp"

// Process arguments are raw bytes: these helpers read them as UTF-8 without
// ever trusting them to be well formed.

// One step of decoding: a code point, or a malformed sequence of `length`
// bytes (the longest start of a well-formed sequence, at least one byte).
struct Utf8Step {
    char32_t code_point;
    std::size_t length;
    bool valid;
};

// Decodes the sequence that starts at `bytes[0]`; `bytes` must not be empty.
Utf8Step decode_utf8_step(std::string_view bytes);

// The text with each malformed sequence replaced by U+FFFD, so that reports
// echo what the user typed without passing broken bytes on.
std::string utf8_lossy(std::string_view bytes);

std::u32string utf8_code_points_lossy(std::string_view bytes);

// Valid UTF-8 made safe to print: control characters (C0, DEL, C1) and the
// marks that reorder or break lines (bidirectional controls, line and
// paragraph separators) become "\u{1b}"-style escapes, so that an argument
// echoed in a report cannot drive the terminal. Everything else stays as given.
std::string escape_controls(std::string_view utf8);

// The name the program was invoked under: the last component of the first
// process argument, or `fallback` when that has none or is not valid UTF-8.
std::string invoked_name(std::string_view argv0, std::string_view fallback);
