/*
 * Declares, in tv::tui, what a terminal reports: keys reuse base::KeyEvent, while mouse, resize,
 * paste and focus reports exist only here. Event holds exactly one of them, and each type compares
 * member by member.
 */
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "base/key_event.hpp"

namespace tv::tui {

// What the terminal reports: keys, and the events only a terminal has.

enum class MouseKind : std::uint8_t { Down, Up, Drag, Moved, ScrollDown, ScrollUp, ScrollLeft, ScrollRight };
enum class MouseButton : std::uint8_t { Left, Middle, Right, None };

struct MouseEvent {
    // A default report is motion with no button, which handle_mouse_event ignores.
    MouseKind kind = MouseKind::Moved;
    MouseButton button = MouseButton::None;
    std::uint16_t column = 0;  // 0-based
    std::uint16_t row = 0;     // 0-based
    // Uses base's modifier bits, none by default.
    std::uint8_t modifiers = base::NoModifier;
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

using Event = std::variant<base::KeyEvent, MouseEvent, ResizeEvent, PasteEvent, FocusEvent>;

}  // namespace tv::tui
