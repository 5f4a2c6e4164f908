/*
 * Builds the parameter text of terminal escape sequences: decimal numbers, colour selections per
 * layer, attribute changes drawn from a table of on and off codes, and absolute cursor moves. The
 * diff writer wraps these in the escape bytes around them.
 */
#include "tui/output/sgr.hpp"

#include <charconv>

namespace tv::tui {

void append_number(std::string& out, unsigned value) {
    // Twelve chars hold any 32-bit unsigned value, which has at most ten digits.
    char digits[12];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void append_color_param(std::string& out, const Color& color, int layer) {
    // A default colour sends the layer plus one, the code that resets that layer: layer 38 gives
    // 39.
    append_number(out, static_cast<unsigned>(color.kind == Color::Kind::Default ? layer + 1 : layer));
    switch (color.kind) {
        case Color::Kind::Default: return;
        case Color::Kind::Indexed:
            out += ";5;";
            append_number(out, color.index);
            return;
        case Color::Kind::Rgb:
            out += ";2;";
            append_number(out, color.r);
            out += ';';
            append_number(out, color.g);
            out += ';';
            append_number(out, color.b);
            return;
    }
}

namespace {

struct AttrCode {
    Attr attr;
    unsigned on;
    unsigned off;
};

constexpr AttrCode attr_codes[] = {
    {Bold, 1, 22},       {Dim, 2, 22},      {Italic, 3, 23}, {Underlined, 4, 24}, {SlowBlink, 5, 25},
    {RapidBlink, 6, 25}, {Reversed, 7, 27}, {Hidden, 8, 28}, {CrossedOut, 9, 29},
};

}  // namespace

void append_attr_params(std::string& out, std::uint16_t from, std::uint16_t to) {
    // Most cells of a frame share the attributes of the cell before them.
    if (from == to) return;
    auto removed = static_cast<std::uint16_t>(from & ~to);
    auto added = static_cast<std::uint16_t>(to & ~from);
    // Code 22 clears both Bold and Dim, so a survivor of the pair is switched on again: from
    // Bold|Dim to Dim yields "22;2;".
    if ((removed & (Bold | Dim)) != 0) added |= to & (Bold | Dim);
    if ((removed & (SlowBlink | RapidBlink)) != 0) added |= to & (SlowBlink | RapidBlink);
    // Paired attributes sit next to each other in the table, so this keeps a shared off code from
    // being sent twice: removing Bold and Dim sends 22 once.
    unsigned last_off = 0;
    for (const AttrCode& code : attr_codes) {
        if ((removed & code.attr) != 0 && code.off != last_off) {
            append_number(out, code.off);
            out += ';';
            last_off = code.off;
        }
    }
    for (const AttrCode& code : attr_codes) {
        if ((added & code.attr) != 0) {
            append_number(out, code.on);
            out += ';';
        }
    }
}

void append_cursor_move(std::string& out, std::uint16_t column, std::uint16_t row) {
    out += "\x1b[";
    // Terminal rows and columns count from one.
    append_number(out, row + 1u);
    out += ';';
    append_number(out, column + 1u);
    out += 'H';
}

}  // namespace tv::tui
