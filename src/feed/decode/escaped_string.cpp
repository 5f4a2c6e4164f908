#include "feed/decode/escaped_string.hpp"

#include <cstdint>

#include "base/utf8.hpp"
#include "feed/decode/json_words.hpp"

namespace tv::feed {

namespace {

// Four hex digits of a \u escape.
bool hex4(const char*& p, const char* end, std::uint32_t& code) {
    // Needs all four digits in the text, otherwise the string ended inside the escape; a bad digit
    // returns false with `p` already past it, which the caller treats as a rejected string.
    if (end - p < 4) return false;
    for (int i = 0; i < 4; ++i) {
        const char c = *p++;
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
        // Digits accumulate into `code`, so the caller starts it at 0: "00e9" gives 0, 0, 0xe,
        // then 0xe9.
        code = code << 4 | digit;
    }
    return true;
}

}  // namespace

bool read_escaped_string(const char*& p, const char* end, const char* start, std::string& out) {
    // Replaces whatever `out` held with the plain prefix, keeping its storage for reuse.
    out.assign(start, p);
    while (p != end) {
        const char c = *p;
        if (c == '"') {
            ++p;
            return true;
        }
        if (c != '\\') {
            const auto byte = static_cast<unsigned char>(c);
            // JSON forbids raw control bytes inside a string; they must arrive escaped.
            if (byte < 0x20) return false;
            // A multi-byte character is copied whole, with the length utf8_sequence reports; a
            // length of 0 rejects the string.
            const std::size_t length = byte < 0x80 ? 1 : utf8_sequence(p, end);
            if (length == 0) return false;
            out.append(p, length);
            p += length;
            continue;
        }
        // A backslash needs its escape letter after it; a backslash as the last byte means the
        // text ends mid-string.
        if (end - p < 2) return false;
        const char escape = p[1];
        p += 2;
        switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t code = 0;
                if (!hex4(p, end, code)) return false;
                if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
                if (code >= 0xD800 && code <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
                    p += 2;
                    if (!hex4(p, end, low) || low < 0xDC00 || low > 0xDFFF) return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                base::append_utf8(out, static_cast<char32_t>(code));
                break;
            }
            default: return false;
        }
    }
    // The text ran out before a closing quote.
    return false;
}

}  // namespace tv::feed
