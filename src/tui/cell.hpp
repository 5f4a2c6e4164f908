#pragma once

#include <cstdint>
#include <string>

#include "tui/style.hpp"

namespace tv::tui {

// One terminal cell: the text drawn in it (one character plus any zero-width
// marks, UTF-8) and its colours and attributes. A blank cell is a space in the
// default colours; equality is plain member equality, which the diff relies on.
struct Cell {
    std::string symbol = " ";
    Color fg;
    Color bg;
    Color underline_color;
    std::uint16_t attrs = NoAttr;

    bool operator==(const Cell&) const = default;

    void set_style(const Style& style) {
        if (style.fg) fg = *style.fg;
        if (style.bg) bg = *style.bg;
        if (style.underline_color) underline_color = *style.underline_color;
        attrs = static_cast<std::uint16_t>((attrs & ~style.sub) | style.add);
    }

    // One byte of text replaces one byte in place, without a call into the
    // string's general replace; nearly every cell holds one byte.
    void set_symbol(char byte) {
        if (symbol.size() == 1) {
            symbol[0] = byte;
        } else {
            symbol.assign(1, byte);
        }
    }

    // In place: the text keeps its storage, so clearing a screen of cells
    // allocates and frees nothing.
    void reset() {
        set_symbol(' ');
        fg = Color{};
        bg = Color{};
        underline_color = Color{};
        attrs = NoAttr;
    }
};

}  // namespace tv::tui
