/*
 * Wraps libvterm so tests can feed rendered bytes into an emulated screen and read each cell back
 * as a tui Cell, with libvterm's colours and attribute bits mapped onto the project's types.
 */
#include "vterm_screen.hpp"

#include <vterm.h>

#include "base/utf8.hpp"

namespace tv::tui {

namespace {

Color to_color(const VTermColor& color) {
    // Either default colour maps to Color{}, the same value an untouched Cell holds.
    if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return Color{};
    if (VTERM_COLOR_IS_INDEXED(&color)) return Color::indexed(color.indexed.idx);
    return Color::rgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

}  // namespace

VtermScreen::VtermScreen(std::uint16_t columns, std::uint16_t rows) {
    // vterm_new takes rows before columns, the reverse of this constructor's order.
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // A hard reset clears the screen so every cell starts blank.
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

Cell VtermScreen::cell(std::uint16_t x, std::uint16_t y) const {
    VTermScreenCell raw{};
    // VTermPos takes the row first, then the column.
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &raw);
    Cell cell;
    cell.symbol.clear();
    // The column a wide character covers reads as (uint32_t)-1.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0 && raw.chars[i] != 0xffffffff; ++i) {
        base::append_utf8(cell.symbol, raw.chars[i]);
    }
    // An empty cell reads back as one space.
    if (cell.symbol.empty()) cell.symbol = " ";
    cell.fg = to_color(raw.fg);
    cell.bg = to_color(raw.bg);
    if (raw.attrs.bold) cell.attrs |= Bold;
    if (raw.attrs.italic) cell.attrs |= Italic;
    if (raw.attrs.underline) cell.attrs |= Underlined;
    if (raw.attrs.blink) cell.attrs |= SlowBlink;
    if (raw.attrs.reverse) cell.attrs |= Reversed;
    if (raw.attrs.strike) cell.attrs |= CrossedOut;
    return cell;
}

}  // namespace tv::tui
