#include "base/utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace tv::base {

namespace {

const std::uint8_t* as_bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

}  // namespace

bool is_valid_utf8(std::string_view text) {
    const std::uint8_t* bytes = as_bytes(text);
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) {  // the common case, without the macro's branches
            ++i;
            continue;
        }
        UChar32 c;
        // U8_NEXT gives a negative value for every ill-formed sequence,
        // surrogates and overlong forms included.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

EncodedCodePoint encode_utf8(char32_t c) {
    // The unchecked form: the checked U8_APPEND writes nothing for a surrogate.
    static_assert(U8_MAX_LENGTH == 4);
    std::uint8_t bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    EncodedCodePoint encoded{};
    std::memcpy(encoded.bytes, bytes, static_cast<std::size_t>(length));
    encoded.size = static_cast<std::size_t>(length);
    return encoded;
}

void append_utf8(std::string& out, char32_t c) { out += encode_utf8(c).view(); }

Utf8Step decode_utf8_step(std::string_view bytes) {
    // U8_NEXT steps over the maximal subpart of an ill-formed sequence.
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t i = 0;
    UChar32 c;
    U8_NEXT(as_bytes(bytes), i, length, c);
    if (c < 0) return {replacement_character, static_cast<std::size_t>(i), false};
    return {static_cast<char32_t>(c), static_cast<std::size_t>(i), true};
}

std::u32string utf8_code_points_lossy(std::string_view bytes) {
    std::u32string code_points;
    while (!bytes.empty()) {
        const Utf8Step step = decode_utf8_step(bytes);
        code_points += step.code_point;
        bytes.remove_prefix(step.length);
    }
    return code_points;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (char32_t c : utf8_code_points_lossy(bytes)) append_utf8(text, c);
    return text;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
    const std::uint8_t* bytes = as_bytes(text);
    if (bytes[pos] < 0x80) return bytes[pos++];
    auto i = static_cast<std::int32_t>(pos);
    UChar32 c;
    U8_NEXT(bytes, i, static_cast<std::int32_t>(text.size()), c);
    if (c < 0) {
        ++pos;
        return replacement_character;
    }
    pos = static_cast<std::size_t>(i);
    return static_cast<char32_t>(c);
}

std::size_t utf8_sequence_length(unsigned char lead) {
    if (U8_IS_SINGLE(lead)) return 1;
    return U8_IS_LEAD(lead) ? U8_COUNT_TRAIL_BYTES(lead) + 1 : 0;
}

bool is_utf8_trail(unsigned char byte) { return U8_IS_TRAIL(byte); }

// The two loops below step back over trail bytes one by one rather than with
// U8_SET_CP_START or U8_BACK_1: those stop at a trail byte that no valid lead
// precedes, and the cut would then start the rest with a stray trail byte.

std::string_view cut_utf8(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t cut = max_bytes;
    while (cut > 0 && U8_IS_TRAIL(text[cut])) --cut;
    return text.substr(0, cut);
}

void pop_code_point(std::string& text) {
    while (!text.empty() && U8_IS_TRAIL(text.back())) text.pop_back();
    if (!text.empty()) text.pop_back();
}

bool is_drawn_as_itself(char32_t c) {
    if (c < 0x7f) return c >= 0x20;
    if (c < 0xa0) return false;  // DEL and the C1 controls
    // Below the combining marks (U+0300) only the soft hyphen is a format
    // character; box drawing (U+2500 to U+257F), which every frame draws,
    // holds none. Both are settled without asking ICU.
    if (c < 0x300) return c != 0xad;
    if (c >= 0x2500 && c < 0x2580) return true;
    if (c == 0x2028 || c == 0x2029) return false;
    return u_charType(static_cast<UChar32>(c)) != U_FORMAT_CHAR;
}

std::string drawn_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) append_utf8(out, drawn_char(next_code_point(text, pos)));
    return out;
}

bool is_drawn_unchanged(std::string_view text) {
    std::size_t pos = 0;
    // Printable ASCII, nearly every text, without decoding.
    while (pos < text.size() && text[pos] >= 0x20 && text[pos] < 0x7f) ++pos;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = next_code_point(text, pos);
        // A malformed byte reads as U+FFFD but is not one.
        if (!is_drawn_as_itself(c) || (c == replacement_character && pos - start == 1)) return false;
    }
    return true;
}

}  // namespace tv::base
