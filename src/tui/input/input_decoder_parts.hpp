#pragma once

// Pieces of the input decoder shared between its files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tui/input/event.hpp"
#include "tui/input/input_decoder.hpp"

namespace tv::tui::input_detail {

// One numeric parameter of a control sequence; `sub` holds the value after a
// ':' (the event kind in the extended keyboard protocol), 0 when absent.
struct Param {
    std::uint32_t value = 0;
    std::uint32_t sub = 0;
    bool present = false;
};

// Splits "1;5:2" into parameters; nullopt when anything but digits, ';' and
// ':' appears or a number is absurdly large.
std::optional<std::vector<Param>> parse_params(std::string_view text);

// xterm's modifier parameter (1 + Shift 1, Alt 2, Control 4, Super 8, Hyper
// 16, Meta 32) as our modifier flags.
std::uint8_t modifiers_from_param(std::uint32_t param);
base::KeyKind kind_from_param(std::uint32_t sub);

// A complete CSI sequence: the bytes between "ESC [" and the final byte.
DecodeStep decode_csi(std::string_view params, std::string_view intermediates, char final_byte, std::size_t length);
// "ESC O" sequences; `bytes` starts at the ESC.
DecodeStep decode_ss3(std::string_view bytes, bool more_may_follow);

// Mouse reports. `button_code` is the report's button byte without the X10
// offset of 32; columns and rows are 1-based as the terminal sends them.
std::optional<MouseEvent> mouse_event(std::uint32_t button_code, std::uint32_t column, std::uint32_t row,
                                      bool released);
DecodeStep decode_x10_mouse(std::string_view bytes, bool more_may_follow);

inline DecodeStep skip(std::size_t n) { return DecodeStep{std::nullopt, n}; }
inline DecodeStep wait() { return DecodeStep{std::nullopt, 0}; }
inline DecodeStep emit(Event event, std::size_t n) { return DecodeStep{std::move(event), n}; }
inline DecodeStep emit_key(base::KeyCode code, std::uint8_t mods, std::size_t n,
                           base::KeyKind kind = base::KeyKind::Press) {
    base::KeyEvent key = base::KeyEvent::key(code, mods);
    key.kind = kind;
    return emit(key, n);
}

}  // namespace tv::tui::input_detail
