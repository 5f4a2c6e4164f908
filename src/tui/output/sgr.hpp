#pragma once

#include <cstdint>
#include <string>

#include "tui/output/style.hpp"

namespace tv::tui {

// Select-graphic-rendition parameters, appended without the "\x1b[" and "m"
// around them.

// "38;5;N", "38;2;R;G;B" or "39" (layer 38), likewise 48/49 and 58/59.
void append_color_param(std::string& out, const Color& color, int layer);

// The parameters that turn attributes `from` into `to`, each followed by ';';
// nothing when they are equal. Bold and dim share one "off" code (22), as do
// the two blinks (25), so a survivor of such a pair is switched on again.
void append_attr_params(std::string& out, std::uint16_t from, std::uint16_t to);

// "\x1b[{row+1};{column+1}H" for 0-based coordinates.
void append_cursor_move(std::string& out, std::uint16_t column, std::uint16_t row);

void append_number(std::string& out, unsigned value);

}  // namespace tv::tui
