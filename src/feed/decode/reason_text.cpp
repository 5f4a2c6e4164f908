/*
 * Shortens and quotes message text for rejection reasons: clip_text keeps text of up to 40 bytes
 * whole and otherwise cuts it with base::cut_utf8 and appends "...", and quote_text escapes that
 * clipped text inside double quotes.
 */
#include "feed/decode/reason_text.hpp"

#include <cstdio>

#include "base/utf8.hpp"

namespace tv::feed {

namespace {

constexpr std::size_t clip_length = 40;

}  // namespace

std::string clip_text(std::string_view text) {
    if (text.size() <= clip_length) return std::string(text);
    return std::string(base::cut_utf8(text, clip_length)) + "...";
}

std::string quote_text(std::string_view text) {
    std::string quoted = "\"";
    for (char c : clip_text(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace tv::feed
