/*
 * Checks that bytes are well-formed UTF-8, walking one encoded character at a time and failing at
 * the first bad lead byte, short sequence or out-of-range continuation byte.
 */
#include "feed/connect/feed_utf8.hpp"

bool is_valid_utf8(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        // The range allowed for the second byte rules out overlong forms,
        // surrogates (ED A0..BF) and code points past U+10FFFF (F4 90..).
        unsigned char low = 0x80, high = 0xbf;
        // C0 and C1 are excluded because they could only encode ASCII in overlong form; F5 and
        // above, and stray continuation bytes, fall to the final else.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        } else {
            return false;
        }
        // For example "E2 82" at the end leaves 2 bytes for a length of 3.
        if (text.size() - i < length) return false;
        if (byte(i + 1) < low || byte(i + 1) > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((byte(i + k) & 0xc0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}
