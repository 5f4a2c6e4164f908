/*
 * Wraps a libvterm terminal so tests can feed it output bytes and read back what a terminal would
 * show. The constructor wires two callbacks through the VtermScreenEvents friend: property changes
 * set the alt-screen, cursor-visibility and mouse-mode fields, and bytes the terminal sends back
 * go to the reply handler when one is set. Reads go through vterm_screen_get_cell and turn
 * libvterm's code points, colours and attributes into tui types, and line, lines and contains
 * build on the same per-cell text.
 */
#include "support/vterm_screen.hpp"

#include <vterm.h>

#include <algorithm>

#include "base/utf8.hpp"

namespace tv::test_support {

namespace {

// libvterm marks the column a wide character covers with this in place of text.
constexpr std::uint32_t covered_column = 0xffffffff;

tui::Color color_of(const VTermColor& color, bool foreground) {
    // Default colours become a default-constructed tui::Color; indexed and RGB colours keep their
    // values.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) return tui::Color{};
    if (VTERM_COLOR_IS_INDEXED(&color)) return tui::Color::indexed(color.indexed.idx);
    return tui::Color::rgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

std::string text_of(const VTermScreenCell& cell) {
    std::string out;
    // Stops at the first zero or at the covered-column marker, so the column to the right of a
    // wide character reads as empty.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0 && cell.chars[i] != covered_column; ++i) {
        base::append_utf8(out, cell.chars[i]);
    }
    return out;
}

}  // namespace

// The libvterm callbacks, which need the screen's private members.
struct VtermScreenEvents {
    static int settermprop(VTermProp prop, VTermValue* value, void* user) {
        auto* screen = static_cast<VtermScreen*>(user);
        switch (prop) {
            case VTERM_PROP_ALTSCREEN: screen->alt_screen_ = value->boolean != 0; break;
            case VTERM_PROP_CURSORVISIBLE: screen->cursor_visible_ = value->boolean != 0; break;
            case VTERM_PROP_MOUSE: screen->mouse_mode_ = value->number; break;
            default: break;
        }
        return 1;
    }

    static void output(const char* bytes, std::size_t size, void* user) {
        auto* screen = static_cast<VtermScreen*>(user);
        if (screen->reply_) screen->reply_(std::string_view{bytes, size});
    }
};

VtermScreen::VtermScreen(std::uint16_t columns, std::uint16_t rows) : columns_(columns), rows_(rows) {
    vterm_ = vterm_new(rows_, columns_);
    // UTF-8 mode makes libvterm decode multi-byte input into code points instead of taking each
    // byte as a character.
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &VtermScreenEvents::output, this);
    screen_ = vterm_obtain_screen(vterm_);
    // Static so the table outlives the constructor, since libvterm keeps the pointer; `this`,
    // passed as user data, is what settermprop receives.
    static const VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = &VtermScreenEvents::settermprop,
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline = nullptr,
        .sb_popline = nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Enabling the alternate screen lets output that switches to it draw into its own buffer and
    // report VTERM_PROP_ALTSCREEN, which sets alt_screen_.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vterm_); }

void VtermScreen::write(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

void VtermScreen::resize(std::uint16_t columns, std::uint16_t rows) {
    // The cached size is updated too, because line, lines and contains loop over columns_ and
    // rows_.
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vterm_, rows_, columns_);
}

std::string VtermScreen::cell_text(std::uint16_t column, std::uint16_t row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return text_of(cell);
}

tui::Cell VtermScreen::cell(std::uint16_t column, std::uint16_t row) const {
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &raw);
    tui::Cell cell;
    cell.symbol = text_of(raw);
    if (cell.symbol.empty()) cell.symbol = " ";
    cell.fg = color_of(raw.fg, true);
    cell.bg = color_of(raw.bg, false);
    if (raw.attrs.bold) cell.attrs |= tui::Bold;
    if (raw.attrs.italic) cell.attrs |= tui::Italic;
    if (raw.attrs.underline) cell.attrs |= tui::Underlined;
    if (raw.attrs.blink) cell.attrs |= tui::SlowBlink;
    if (raw.attrs.reverse) cell.attrs |= tui::Reversed;
    if (raw.attrs.strike) cell.attrs |= tui::CrossedOut;
    return cell;
}

std::string VtermScreen::line(std::uint16_t row) const {
    std::string out;
    for (std::uint16_t column = 0; column < columns_;) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        std::string text = text_of(cell);
        out += text.empty() ? " " : text;
        // Steps by the cell's width, so a wide character is added once and its covered column
        // skipped; a width of 0 still advances by one, so the loop always ends.
        column = static_cast<std::uint16_t>(column + std::max(1, static_cast<int>(cell.width)));
    }
    // On an all-space line find_last_not_of returns npos, and npos + 1 wraps to 0, so the line
    // becomes empty.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::vector<std::string> VtermScreen::lines() const {
    std::vector<std::string> out;
    for (std::uint16_t row = 0; row < rows_; ++row) out.push_back(line(row));
    return out;
}

bool VtermScreen::contains(std::string_view text) const {
    for (std::uint16_t row = 0; row < rows_; ++row) {
        // Searches each row on its own, so text split across two rows is not found.
        if (line(row).find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace tv::test_support
