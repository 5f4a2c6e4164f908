/*
 * Appends only the SGR reset to `out`; no_color_requested always returns false.
 */
#include "tui/diff_writer.hpp"

void write_diff(const Buffer& previous, const Buffer& next, bool no_color, std::string& out) {
    (void)previous, (void)next, (void)no_color;
    out += "\x1b[0m";
}

bool no_color_requested() { return false; }
