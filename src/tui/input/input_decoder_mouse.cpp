/*
 * Builds MouseEvents from the button code, column and row of a mouse report, and serves the X10,
 * urxvt and SGR decoders. mouse_event reads modifiers from bits 4, 8 and 16, wheel motion from bit
 * 64, movement from bit 32 and the button from the low two bits. decode_x10_mouse reads the three
 * raw bytes after ESC [ M and removes their offset of 32 before calling it.
 */
#include "tui/input/input_decoder_parts.hpp"

namespace tv::tui::input_detail {

namespace {

// Terminals count from 1. A value of 0 is kept at 0, and values above 65536 are capped at 0xffff
// so that the cast cannot wrap.
std::uint16_t zero_based(std::uint32_t one_based) {
    if (one_based == 0) return 0;
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(one_based - 1, 0xffff));
}

}  // namespace

std::optional<MouseEvent> mouse_event(std::uint32_t button_code, std::uint32_t column, std::uint32_t row,
                                      bool released) {
    // Buttons 8-11 (code 128 and up) have no place in our events.
    if (button_code >= 128) return std::nullopt;
    MouseEvent event;
    event.column = zero_based(column);
    event.row = zero_based(row);
    if (button_code & 4) event.modifiers |= base::Shift;
    if (button_code & 8) event.modifiers |= base::Alt;
    if (button_code & 16) event.modifiers |= base::Control;

    std::uint32_t low = button_code & 3;
    static constexpr MouseButton buttons[] = {MouseButton::Left, MouseButton::Middle, MouseButton::Right,
                                              MouseButton::None};
    if (button_code & 64) {
        static constexpr MouseKind wheel[] = {MouseKind::ScrollUp, MouseKind::ScrollDown, MouseKind::ScrollLeft,
                                              MouseKind::ScrollRight};
        // Wheel reports set no button; low bits 0 to 3 give up, down, left and right.
        event.kind = wheel[low];
        return event;
    }
    event.button = buttons[low];
    if (button_code & 32) {
        // Movement whose low bits are 3 has no button held, so it is a move rather than a drag.
        event.kind = low == 3 ? MouseKind::Moved : MouseKind::Drag;
    } else if (released || low == 3) {
        // X10 and urxvt releases (low bits 3) do not say which button it was.
        event.kind = MouseKind::Up;
    } else {
        event.kind = MouseKind::Down;
    }
    return event;
}

DecodeStep decode_x10_mouse(std::string_view bytes, bool more_may_follow) {
    // ESC [ M and three bytes, each the value plus 32.
    constexpr std::size_t length = 6;
    if (bytes.size() < length) return more_may_follow ? wait() : skip(bytes.size());
    auto value = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    // A byte below 32 cannot carry the offset. Only ESC [ M is dropped, so those bytes are decoded
    // again as input.
    if (value(3) < 32 || value(4) < 32 || value(5) < 32) return skip(3);
    auto mouse = mouse_event(value(3) - 32, value(4) - 32, value(5) - 32, false);
    return mouse ? emit(*mouse, length) : skip(length);
}

}  // namespace tv::tui::input_detail
