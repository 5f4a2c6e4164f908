#pragma once

#include <string>

#include "tui/output/buffer.hpp"

namespace tv::tui {

// Appends to `out` the bytes that turn a screen showing `previous` into
// `next` (same area): only the changed cells, a cursor move only where the
// next changed cell does not directly follow the last one written, colour and
// attribute changes only where they differ from the last cell written, and a
// reset to the default colours and attributes at the end (also when nothing
// changed). Named colours go out as 256-colour palette entries, RGB as 24-bit
// colour. With `no_color`, every colour change is sent as "\x1b[;m" (empty
// foreground and background values, which terminals take as a reset).
// No control character from cell text ever reaches `out`.
void write_diff(const Buffer& previous, const Buffer& next, bool no_color, std::string& out);

// What write_diff appends when nothing changed: the closing reset alone.
void write_no_change(std::string& out);

// NO_COLOR is present with a non-empty value; read once, on the first call.
bool no_color_requested();

}  // namespace tv::tui
