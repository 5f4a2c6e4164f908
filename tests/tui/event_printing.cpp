/*
 * Stream operators print key, mouse, paste, focus and resize events, and optional events, as short
 * tagged text so that test failure messages show readable values. Enum and modifier fields print
 * as integers.
 */
#include "event_printing.hpp"

namespace tv::base {

std::ostream& operator<<(std::ostream& out, const KeyEvent& key) {
    out << "Key{code " << static_cast<int>(key.code);
    // The character shows as a hex code point, and std::dec is restored so the later fields print
    // in decimal.
    if (key.code == KeyCode::Char) out << " U+" << std::hex << static_cast<unsigned>(key.ch) << std::dec;
    if (key.code == KeyCode::F) out << " F" << static_cast<int>(key.f);
    return out << " mods " << static_cast<int>(key.modifiers) << " kind " << static_cast<int>(key.kind) << "}";
}

}  // namespace tv::base

namespace tv::tui {

std::ostream& operator<<(std::ostream& out, const MouseEvent& mouse) {
    return out << "Mouse{kind " << static_cast<int>(mouse.kind) << " button " << static_cast<int>(mouse.button)
               << " at " << mouse.column << "," << mouse.row << " mods " << static_cast<int>(mouse.modifiers) << "}";
}

std::ostream& operator<<(std::ostream& out, const Event& event) {
    if (auto* key = std::get_if<base::KeyEvent>(&event)) return out << *key;
    if (auto* mouse = std::get_if<MouseEvent>(&event)) return out << *mouse;
    if (auto* paste = std::get_if<PasteEvent>(&event)) return out << "Paste{\"" << paste->text << "\"}";
    if (auto* focus = std::get_if<FocusEvent>(&event)) return out << "Focus{" << focus->gained << "}";
    // Any alternative not matched above is taken to be ResizeEvent; std::get throws
    // std::bad_variant_access if the event holds something else.
    auto& resize = std::get<ResizeEvent>(event);
    return out << "Resize{" << resize.columns << "x" << resize.rows << "}";
}

std::ostream& operator<<(std::ostream& out, const std::optional<Event>& event) {
    if (!event) return out << "(none)";
    return out << *event;
}

}  // namespace tv::tui
