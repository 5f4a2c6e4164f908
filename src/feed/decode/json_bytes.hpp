#pragma once

#include <array>
#include <cstddef>

namespace tv::feed {

// What single bytes mean to the readers of a message text.

// Arrays and objects nest at most this deep, the top-level value counting.
inline constexpr std::size_t max_json_nesting = 127;

inline bool is_json_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that end a run of plain string bytes: the closing quote, an escape, a
// control character (never valid unescaped), or the lead byte of a multi-byte
// UTF-8 sequence.
inline constexpr std::array<bool, 256> string_stops = [] {
    std::array<bool, 256> stops{};
    for (int c = 0; c < 0x20; ++c) stops[c] = true;
    for (int c = 0x80; c < 0x100; ++c) stops[c] = true;
    stops['"'] = true;
    stops['\\'] = true;
    return stops;
}();

inline bool stops_string(char c) { return string_stops[static_cast<unsigned char>(c)]; }

}  // namespace tv::feed
