/*
 * Declares, outside any namespace, the events an input decoder reports: keys with modifier bits
 * and press, repeat or release kind, mouse reports, resizes, pastes and focus changes, with Event
 * holding exactly one of them. Every type compares member by member, and KeyEvent's two factories
 * build presses.
 */
#pragma once

#include <cstdint>
#include <string>
#include <variant>

// Keys the input decoder can report. `Char` carries one Unicode code point in
// KeyEvent::ch; `F` carries the function key number in KeyEvent::f.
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
    // The default code, so a value-initialised KeyEvent names no key.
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
    // Each modifier is its own bit: Shift|Control is 3, Alt|Meta is 36.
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
    char32_t ch = 0;          // the character, for KeyCode::Char
    std::uint8_t f = 0;       // the number, for KeyCode::F
    std::uint8_t modifiers = NoModifier;
    KeyKind kind = KeyKind::Press;

    // Compares all five fields, so a release differs from a press of the same key.
    bool operator==(const KeyEvent&) const = default;

    static KeyEvent character(char32_t c, std::uint8_t mods = NoModifier) {
        // For example character(U'a', Control) gives code Char, ch 'a', f 0, modifiers 2, kind
        // Press.
        return KeyEvent{KeyCode::Char, c, 0, mods, KeyKind::Press};
    }
    static KeyEvent key(KeyCode code, std::uint8_t mods = NoModifier) {
        // Leaves ch and f at 0, so key(KeyCode::F) carries function number 0 unless f is set
        // afterwards.
        return KeyEvent{code, 0, 0, mods, KeyKind::Press};
    }
};

enum class MouseKind : std::uint8_t { Down, Up, Drag, Moved, ScrollDown, ScrollUp, ScrollLeft, ScrollRight };
enum class MouseButton : std::uint8_t { Left, Middle, Right, None };

struct MouseEvent {
    MouseKind kind = MouseKind::Moved;
    MouseButton button = MouseButton::None;
    std::uint16_t column = 0;  // 0-based
    std::uint16_t row = 0;     // 0-based
    std::uint8_t modifiers = NoModifier;
    bool operator==(const MouseEvent&) const = default;
};

struct ResizeEvent {
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
    bool operator==(const ResizeEvent&) const = default;
};

struct PasteEvent {
    std::string text;
    bool operator==(const PasteEvent&) const = default;
};

struct FocusEvent {
    bool gained = false;
    bool operator==(const FocusEvent&) const = default;
};

using Event = std::variant<KeyEvent, MouseEvent, ResizeEvent, PasteEvent, FocusEvent>;
