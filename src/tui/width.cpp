#include "tui/width.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "base/utf8.hpp"

namespace tv::tui {

int char_width(char32_t c) {
    // Every frame draws its borders and separators from these ranges; their
    // widths are settled here without asking ICU. Below the combining marks
    // (U+0300) nothing is wide and nothing combines, and the controls there
    // are drawn as U+FFFD, one column; box drawing (U+2500 to U+257F) holds
    // narrow symbols only.
    if (c < 0x300) return 1;
    c = base::drawn_char(c);
    if (c >= 0x2500 && c < 0x2580) return 1;
    auto cp = static_cast<UChar32>(c);
    switch (u_charType(cp)) {
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK: return 0;
        default: break;
    }
    auto eaw = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
    return (eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH) ? 2 : 1;
}

std::size_t text_width(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        width += static_cast<std::size_t>(char_width(base::next_code_point(text, pos)));
    }
    return width;
}

std::string_view head_columns(std::string_view text, std::size_t columns) {
    std::size_t width = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        width += static_cast<std::size_t>(char_width(base::next_code_point(text, next)));
        if (width > columns) break;
        pos = next;
    }
    return text.substr(0, pos);
}

std::string cut_with_ellipsis(std::string_view text, std::size_t columns) {
    if (text_width(text) <= columns) return std::string(text);
    if (columns == 0) return {};
    std::string out(head_columns(text, columns - 1));
    out += "…";
    return out;
}

std::string_view tail_columns(std::string_view text, std::size_t columns) {
    std::size_t excess = text_width(text);
    excess = excess > columns ? excess - columns : 0;
    std::size_t pos = 0;
    // Drop characters from the front until the rest fits, then the marks that
    // belonged to the last one dropped.
    while (pos < text.size() && excess > 0) {
        auto width = static_cast<std::size_t>(char_width(base::next_code_point(text, pos)));
        excess -= std::min(width, excess);
    }
    while (pos < text.size()) {
        std::size_t next = pos;
        if (char_width(base::next_code_point(text, next)) != 0) break;
        pos = next;
    }
    return text.substr(pos);
}

}  // namespace tv::tui
