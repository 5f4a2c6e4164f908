#pragma once

#include <cstdint>

namespace tv::base {

// Keys as the model reads them; the terminal's input decoder makes them. `Char`
// carries one Unicode code point in KeyEvent::ch; `F` carries the function key
// number in KeyEvent::f.
enum class KeyCode : std::uint8_t {
    Char,
    Backspace,
    Enter,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Tab,
    BackTab,
    Delete,
    Insert,
    F,
    Null,
    Esc,
    CapsLock,
    ScrollLock,
    NumLock,
    PrintScreen,
    Pause,
    Menu,
    KeypadBegin,
};

// Modifier flags, combined with |.
enum Modifier : std::uint8_t {
    NoModifier = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Super = 8,
    Hyper = 16,
    Meta = 32,
};

enum class KeyKind : std::uint8_t { Press, Repeat, Release };

struct KeyEvent {
    KeyCode code = KeyCode::Null;
    char32_t ch = 0;     // the character, for KeyCode::Char
    std::uint8_t f = 0;  // the number, for KeyCode::F
    std::uint8_t modifiers = NoModifier;
    KeyKind kind = KeyKind::Press;

    bool operator==(const KeyEvent&) const = default;

    static KeyEvent character(char32_t c, std::uint8_t mods = NoModifier) {
        return KeyEvent{KeyCode::Char, c, 0, mods, KeyKind::Press};
    }
    static KeyEvent key(KeyCode code, std::uint8_t mods = NoModifier) {
        return KeyEvent{code, 0, 0, mods, KeyKind::Press};
    }
};

}  // namespace tv::base
