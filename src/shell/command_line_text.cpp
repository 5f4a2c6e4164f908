#include "shell/command_line_text.hpp"

#include <cstdio>

namespace {

constexpr char32_t replacement_character = 0xFFFD;

struct LeadByte {
    std::size_t length;
    unsigned char second_min;  // the second byte's range narrows to rule out
    unsigned char second_max;  // overlong forms, surrogates and code points past U+10FFFF
};

// The well-formed byte sequences of the Unicode standard, keyed by their first byte.
LeadByte lead_byte(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    // E0 and ED are tested before the E1 to EF range: E0 needs a second byte of A0 or more to
    // exclude overlong forms, and ED needs at most 9F to exclude surrogates.
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    // Continuation bytes 80 to BF, as well as C0, C1 and F5 to FF, start no sequence.
    return {0, 0, 0};
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool shown_escaped(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

}  // namespace

Utf8Step decode_utf8_step(std::string_view bytes) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first < 0x80) return {first, 1, true};
    const LeadByte lead = lead_byte(first);
    if (lead.length == 0) return {replacement_character, 1, false};

    // The mask keeps the lead byte's payload bits: 0xFF >> 3 = 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For C3 A9 this gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t code_point = first & (0xFF >> (lead.length + 1));
    for (std::size_t i = 1; i < lead.length; ++i) {
        // A sequence that is cut short or broken reports the i bytes read so far as one malformed
        // unit: E0 80 fails at i = 1 with length 1, while E2 82 at the end of input gives length
        // 2.
        if (i >= bytes.size()) return {replacement_character, i, false};
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const unsigned char min = i == 1 ? lead.second_min : 0x80;
        const unsigned char max = i == 1 ? lead.second_max : 0xBF;
        if (byte < min || byte > max) return {replacement_character, i, false};
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    return {code_point, lead.length, true};
}

std::u32string utf8_code_points_lossy(std::string_view bytes) {
    std::u32string code_points;
    // Each step consumes at least one byte, so the loop always ends.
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

std::string escape_controls(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (char32_t c : utf8_code_points_lossy(utf8)) {
        if (!shown_escaped(c)) {
            append_utf8(text, c);
            continue;
        }
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
        text += escape;
    }
    return text;
}

std::string invoked_name(std::string_view argv0, std::string_view fallback) {
    // Path components as the platform reads them: empty ones and "." vanish,
    // and a path ending in ".." or naming only the root has no file name.
    std::string_view last;
    // Example: "./a//b/" yields the components ".", "a", "" and "b", and leaves last = "b"; "a/.."
    // ends on ".." and so gets the fallback.
    while (!argv0.empty()) {
        const std::size_t slash = argv0.find('/');
        const std::string_view component = argv0.substr(0, slash);
        if (!component.empty() && component != ".") last = component;
        if (slash == std::string_view::npos) break;
        argv0.remove_prefix(slash + 1);
    }
    if (last.empty() || last == ".." || !is_valid_utf8(last)) return std::string(fallback);
    return std::string(last);
}
