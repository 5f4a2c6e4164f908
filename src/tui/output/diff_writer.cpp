#include "tui/output/diff_writer.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/utf8.hpp"
#include "tui/output/sgr.hpp"
#include "tui/width.hpp"

namespace tv::tui {

namespace {

// What the terminal was last told: the style of the last cell written (the
// logical colours, also under NO_COLOR) and where the cursor stands.
struct Pen {
    Color fg;
    Color bg;
    Color underline_color;
    std::uint16_t attrs = NoAttr;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> cursor;
};

// A cell's text as it may go to the terminal, and the columns it takes: one
// character and its marks. Each character goes through base::drawn_char and
// broken UTF-8 becomes U+FFFD, so cell text can never steer the terminal; a
// cell that would show nothing gets a space so that the cursor still moves
// one column.
struct Printable {
    std::string_view text;
    std::size_t width;
};

Printable printable(std::string_view symbol, std::string& scratch) {
    if (symbol.size() == 1 && symbol[0] >= 0x20 && symbol[0] < 0x7f) return {symbol, 1};
    scratch.clear();
    std::size_t width = 0;
    for (std::size_t pos = 0; pos < symbol.size();) {
        const char32_t c = base::drawn_char(base::next_code_point(symbol, pos));
        int w = char_width(c);
        // A mark needs a character to sit on; a second character would
        // spill into the next cell.
        if (w == 0 && scratch.empty()) continue;
        if (w > 0 && width > 0) break;
        base::append_utf8(scratch, c);
        width += static_cast<std::size_t>(w);
    }
    if (width == 0) return {" ", 1};
    return {scratch, width};
}

void write_style(const Cell& cell, bool no_color, Pen& pen, std::string& out) {
    // Most changed cells continue a run in the style of the cell before them.
    if (cell.fg == pen.fg && cell.bg == pen.bg && (no_color || cell.underline_color == pen.underline_color) &&
        cell.attrs == pen.attrs) {
        return;
    }
    std::string params;
    if (cell.fg != pen.fg || cell.bg != pen.bg) {
        if (no_color) {
            // Empty values, which terminals read as a full reset: the
            // attributes are gone too and are sent again below.
            out += "\x1b[;m";
            pen.attrs = NoAttr;
            pen.underline_color = Color{};
        } else {
            append_color_param(params, cell.fg, 38);
            params += ';';
            append_color_param(params, cell.bg, 48);
            params += ';';
        }
        pen.fg = cell.fg;
        pen.bg = cell.bg;
    }
    if (!no_color && cell.underline_color != pen.underline_color) {
        append_color_param(params, cell.underline_color, 58);
        params += ';';
        pen.underline_color = cell.underline_color;
    }
    append_attr_params(params, pen.attrs, cell.attrs);
    pen.attrs = cell.attrs;
    if (params.empty()) return;
    params.back() = 'm';
    out += "\x1b[";
    out += params;
}

}  // namespace

void write_diff(const Buffer& previous, const Buffer& next, bool no_color, std::string& out) {
    const Rect& area = next.area();
    const bool comparable = previous.area() == area;
    Pen pen;
    std::string scratch;
    for (std::uint16_t y = area.y; y < area.bottom(); ++y) {
        // Most rows of a frame are unchanged: one comparison of their bytes
        // settles them (cells compare as bytes; nothing carries over a row).
        if (comparable && area.width > 0 &&
            std::memcmp(&next.at(area.x, y), &previous.at(area.x, y), sizeof(Cell) * area.width) == 0) {
            continue;
        }
        std::size_t covered = 0;      // columns still under a wide character of `next`
        std::size_t invalidated = 0;  // columns under a wide character of either buffer
        for (std::uint16_t x = area.x; x < area.right(); ++x) {
            const Cell& cell = next.at(x, y);
            const Cell* before = comparable ? &previous.at(x, y) : nullptr;
            // Most cells of a frame are unchanged one-column cells outside any
            // wide character: nothing to write and no width to follow.
            if (covered == 0 && invalidated == 0 && before != nullptr && cell.symbol.size() == 1 && cell == *before) {
                continue;
            }
            Printable shown = printable(cell.symbol, scratch);
            // A character wider than the room left would wrap; show a blank.
            if (x + shown.width > area.right()) shown = {" ", 1};
            std::size_t before_width = before == nullptr || before->symbol.size() == 1
                                           ? 1
                                           : std::max<std::size_t>(1, text_width(before->symbol));

            if (covered > 0) {
                --covered;
            } else {
                if (before == nullptr || cell != *before || invalidated > 0) {
                    if (pen.cursor != std::pair{x, y}) append_cursor_move(out, x, y);
                    write_style(cell, no_color, pen, out);
                    if (shown.text.size() == 1) {
                        out.push_back(shown.text[0]);
                    } else {
                        out += shown.text;
                    }
                    pen.cursor = std::pair{static_cast<std::uint16_t>(x + shown.width), y};
                }
                covered = shown.width - 1;
            }
            // A change that touches a wide character rewrites every cell it covered.
            invalidated = std::max({shown.width, before_width, invalidated}) - 1;
        }
    }
    write_no_change(out);
}

void write_no_change(std::string& out) { out += "\x1b[0m"; }

bool no_color_requested() {
    static const bool requested = [] {
        const char* value = std::getenv("NO_COLOR");
        return value != nullptr && *value != '\0';
    }();
    return requested;
}

}  // namespace tv::tui
