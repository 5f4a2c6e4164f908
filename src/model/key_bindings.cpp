/*
 * Returns the first press, in KEY_BINDINGS order and within `mode`, whose code matches, whose
 * required modifiers are all held (extras are allowed) and, for a character key, whose character
 * is equal; otherwise null.
 */
#include "model/key_bindings.hpp"

namespace tv::model {

const KeyPress* find_key_press(const base::KeyEvent& key, KeyMode mode) {
    for (const KeyBinding& binding : KEY_BINDINGS) {
        if (binding.mode != mode) continue;
        for (const KeyPress& press : binding.presses) {
            if (press.code != key.code || (key.modifiers & press.modifiers) != press.modifiers) continue;
            if (press.code == base::KeyCode::Char && press.ch != key.ch) continue;
            return &press;
        }
    }
    return nullptr;
}

}  // namespace tv::model
