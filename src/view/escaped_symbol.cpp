/*
 * Returns a symbol unchanged when is_plain accepts it; otherwise it decodes the symbol step by
 * step as UTF-8 and escapes each character or invalid byte.
 */
#include "view/escaped_symbol.hpp"

#include <algorithm>
#include <cstdio>

#include "base/utf8.hpp"

namespace tv::view {

namespace {

bool is_plain(std::string_view sym) {
    const bool printable =
        std::all_of(sym.begin(), sym.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '\\'; });
    // An empty symbol counts as plain and comes back empty.
    return printable && (sym.empty() || (sym.front() != ' ' && sym.back() != ' '));
}

void append_hex(std::string& out, const char* prefix, unsigned value, int digits) {
    // Twelve bytes hold a two-character prefix, up to four digits and the terminator.
    char text[12];
    std::snprintf(text, sizeof text, "%s%0*x", prefix, digits, value);
    out += text;
}

void append_u_escape(std::string& out, char32_t c) {
    if (c <= 0xffff) {
        append_hex(out, "\\u", static_cast<unsigned>(c), 4);
        return;
    }
    const char32_t offset = c - 0x10000;
    append_hex(out, "\\u", static_cast<unsigned>(0xd800 + (offset >> 10)), 4);
    append_hex(out, "\\u", static_cast<unsigned>(0xdc00 + (offset & 0x3ff)), 4);
}

}  // namespace

std::string escaped_symbol(std::string_view sym) {
    if (is_plain(sym)) return std::string(sym);
    std::string out;
    for (std::size_t pos = 0; pos < sym.size();) {
        const base::Utf8Step step = base::decode_utf8_step(sym.substr(pos));
        // The first and last characters are the ends; a space there is escaped so that it stays
        // visible.
        const bool at_end = pos == 0 || pos + step.length == sym.size();
        if (!step.valid) {
            for (std::size_t i = 0; i < step.length; ++i) {
                append_hex(out, "\\x", static_cast<unsigned char>(sym[pos + i]), 2);
            }
        } else if (step.code_point == '\\') {
            out += "\\\\";
        } else if (step.code_point > 0x20 && step.code_point < 0x7f) {
            out += static_cast<char>(step.code_point);
        } else if (step.code_point == ' ' && !at_end) {
            out += ' ';
        } else {
            append_u_escape(out, step.code_point);
        }
        pos += step.length;
    }
    return out;
}

}  // namespace tv::view
