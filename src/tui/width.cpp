#include "tui/width.hpp"

#include <unicode/uchar.h>

#include <algorithm>

int char_width(char32_t c) {
    if (c < 0x7f) return c >= 0x20 ? 1 : 0;
    if (is_control(c)) return 0;
    // Every frame draws its borders and separators from these ranges; their
    // widths are settled here without asking ICU. Below the combining marks
    // (U+0300) only the soft hyphen is a format character, and nothing is
    // wide; box drawing (U+2500 to U+257F) holds narrow symbols only.
    if (c < 0x300) return c == 0xad ? 0 : 1;
    if (c >= 0x2500 && c < 0x2580) return 1;
    auto cp = static_cast<UChar32>(c);
    switch (u_charType(cp)) {
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_FORMAT_CHAR:
            return 0;
        default:
            break;
    }
    auto eaw = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
    return (eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH) ? 2 : 1;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, c = lead & 0x1f, minimum = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, c = lead & 0x0f, minimum = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    }
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return 0xfffd;
    }
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xc0) != 0x80) {
            ++pos;
            return 0xfffd;
        }
        c = (c << 6) | (next & 0x3f);
    }
    if (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
        ++pos;
        return 0xfffd;
    }
    pos += length;
    return c;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

std::size_t text_width(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        width += static_cast<std::size_t>(char_width(next_code_point(text, pos)));
    }
    return width;
}

std::string_view head_columns(std::string_view text, std::size_t columns) {
    std::size_t width = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        width += static_cast<std::size_t>(char_width(next_code_point(text, next)));
        if (width > columns) break;
        pos = next;
    }
    return text.substr(0, pos);
}

std::string_view tail_columns(std::string_view text, std::size_t columns) {
    std::size_t excess = text_width(text);
    excess = excess > columns ? excess - columns : 0;
    std::size_t pos = 0;
    // Drop characters from the front until the rest fits, then the marks that
    // belonged to the last one dropped.
    while (pos < text.size() && excess > 0) {
        std::size_t width = static_cast<std::size_t>(char_width(next_code_point(text, pos)));
        excess -= std::min(width, excess);
    }
    while (pos < text.size()) {
        std::size_t next = pos;
        if (char_width(next_code_point(text, next)) != 0) break;
        pos = next;
    }
    return text.substr(pos);
}
