#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tv::base {

// Every reading and writing of UTF-8 in the program, on ICU's UTF-8 macros.

constexpr char32_t replacement_character = 0xFFFD;

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The UTF-8 encoding of c. Callers pass Unicode scalar values; any other
// value gets the same bit pattern in the same number of bytes.
struct EncodedCodePoint {
    char bytes[4];
    std::size_t size;
    std::string_view view() const { return {bytes, size}; }
};
EncodedCodePoint encode_utf8(char32_t c);

// Appends the UTF-8 encoding of c, as `encode_utf8` makes it.
void append_utf8(std::string& out, char32_t c);

// One step of strict decoding: a code point, or a malformed sequence of
// `length` bytes (the longest start of a well-formed sequence, at least one byte).
struct Utf8Step {
    char32_t code_point;
    std::size_t length;
    bool valid;
};

// Decodes the sequence that starts at `bytes[0]`; `bytes` must not be empty.
Utf8Step decode_utf8_step(std::string_view bytes);

// The code points of `bytes`, each malformed sequence read as one U+FFFD.
std::u32string utf8_code_points_lossy(std::string_view bytes);

// The text with each malformed sequence replaced by one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes the code point starting at text[pos] and advances pos past it; an
// invalid or truncated sequence yields U+FFFD and advances one byte, so that
// each byte of it shows as a replacement of its own.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// Bytes a sequence starting with `lead` has: 1 for ASCII, 2 to 4 for a lead
// byte, 0 for a byte that cannot start a sequence.
std::size_t utf8_sequence_length(unsigned char lead);

// True for the bytes 10xxxxxx that continue a sequence.
bool is_utf8_trail(unsigned char byte);

// The first `max_bytes` bytes of `text`, moved back over trail bytes so that
// the first byte left out starts a character.
std::string_view cut_utf8(std::string_view text, std::size_t max_bytes);

// Removes the last character whole: its trail bytes, then the byte before them.
void pop_code_point(std::string& text);

// True for a character the screen shows as itself. The others are drawn as
// one U+FFFD each, so that no text from outside can steer the terminal, break
// a line or hide in a lookalike: the C0 controls (tab and newline included),
// DEL and the C1 controls; the line and paragraph separators U+2028 and
// U+2029; and the format characters (category Cf: zero-width spaces and
// joiners, bidirectional controls, the byte-order mark, the soft hyphen).
bool is_drawn_as_itself(char32_t c);

// The character the screen shows for `c`: itself, or U+FFFD.
inline char32_t drawn_char(char32_t c) { return is_drawn_as_itself(c) ? c : replacement_character; }

// `text` as the screen shows it: each character through drawn_char, each byte
// of a malformed sequence as a U+FFFD of its own (as next_code_point reads it).
std::string drawn_text(std::string_view text);

// True when drawn_text(text) equals `text`.
bool is_drawn_unchanged(std::string_view text);

}  // namespace tv::base
