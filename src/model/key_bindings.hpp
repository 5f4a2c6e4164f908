#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/key_event.hpp"
#include "model/tabs.hpp"

namespace tv::model {

// What a key does to the view state.
enum class KeyAction : std::uint8_t {
    choose_tab,  // the tab whose digit was pressed
    row_up,
    row_down,
    page_up,
    page_down,
    start_search,
    clear_view,  // Esc: no search, the list from its top, no details
    quit,
    delete_char,   // while searching
    keep_search,   // while searching: the text stays as a filter
    repaint,       // in either mode: the shell paints every cell again; the state is untouched
    sort_left,     // sort by the column left of the sorted one, as a click on its header does
    sort_right,    // the same to the right
    sort_reverse,  // reverse the chosen order, as a second click on the sorted header does
};

// Search mode takes keys as text, so it has keys of its own.
enum class KeyMode : std::uint8_t { command, search };

// One key and its action. Every modifier in `modifiers` must be held; any
// others held as well do not matter.
struct KeyPress {
    std::string_view name;  // as the manual and the README name it: "PageUp", "Ctrl+C"
    base::KeyCode code;
    char32_t ch;  // for KeyCode::Char
    std::uint8_t modifiers;
    KeyAction action;
};

// Keys that the footer's key help names together, in the order it shows them.
struct KeyBinding {
    KeyMode mode;
    std::span<const KeyPress> presses;
    std::string_view hint_keys;  // the footer's highlighted keys; empty: not in the footer
    std::string_view hint;       // the footer's caption after them
};

namespace key_presses {

using base::KeyCode;

constexpr KeyPress character(std::string_view name, char32_t c, KeyAction action, std::uint8_t modifiers = 0) {
    return KeyPress{name, KeyCode::Char, c, modifiers, action};
}
constexpr KeyPress key(std::string_view name, KeyCode code, KeyAction action) {
    return KeyPress{name, code, 0, 0, action};
}

// A digit key for each tab, named by its label's first character.
inline constexpr auto tabs = [] {
    std::array<KeyPress, TABS.size()> keys{};
    for (std::size_t i = 0; i < TABS.size(); ++i) {
        keys[i] =
            character(TABS[i].label.substr(0, 1), static_cast<char32_t>(first_tab_key + i), KeyAction::choose_tab);
    }
    return keys;
}();

// The footer's name for them all: "1-8".
inline constexpr std::array<char, 3> tab_keys_hint{first_tab_key, '-', last_tab_key};

inline constexpr auto rows = std::to_array<KeyPress>({
    key("Up", KeyCode::Up, KeyAction::row_up),
    key("Down", KeyCode::Down, KeyAction::row_down),
    character("k", U'k', KeyAction::row_up),
    character("j", U'j', KeyAction::row_down),
});
inline constexpr auto pages = std::to_array<KeyPress>({
    key("PageUp", KeyCode::PageUp, KeyAction::page_up),
    key("PageDown", KeyCode::PageDown, KeyAction::page_down),
});
inline constexpr auto search = std::to_array<KeyPress>({character("/", U'/', KeyAction::start_search)});
inline constexpr auto clear = std::to_array<KeyPress>({key("Esc", KeyCode::Esc, KeyAction::clear_view)});
inline constexpr auto quit = std::to_array<KeyPress>({
    character("q", U'q', KeyAction::quit),
    character("Ctrl+C", U'c', KeyAction::quit, base::Control),
});
inline constexpr auto repaint = std::to_array<KeyPress>({character("Ctrl+L", U'l', KeyAction::repaint, base::Control)});
// As in full-screen viewers of process lists: "<" and ">" move the sort
// column, a letter reverses the order.
inline constexpr auto sort = std::to_array<KeyPress>({
    character("<", U'<', KeyAction::sort_left),
    character(">", U'>', KeyAction::sort_right),
    character("r", U'r', KeyAction::sort_reverse),
});
inline constexpr auto searching = std::to_array<KeyPress>({
    key("Backspace", KeyCode::Backspace, KeyAction::delete_char),
    key("Enter", KeyCode::Enter, KeyAction::keep_search),
    key("Esc", KeyCode::Esc, KeyAction::clear_view),
});

}  // namespace key_presses

// Every key the program knows: the key handler dispatches from this table, the
// footer shows its key help from it, and a test holds the manual and the
// README to it. Characters typed while searching are search text.
inline constexpr auto KEY_BINDINGS = std::to_array<KeyBinding>({
    {KeyMode::command,
     key_presses::tabs,
     {key_presses::tab_keys_hint.data(), key_presses::tab_keys_hint.size()},
     ":tabs  "},
    {KeyMode::command, key_presses::rows, "↑↓jk", ":scroll  "},
    {KeyMode::command, key_presses::pages, "PgUp/PgDn", ":page  "},
    {KeyMode::command, key_presses::search, "/", ":search  "},
    {KeyMode::command, key_presses::clear, "Esc", ":clear  "},
    {KeyMode::command, key_presses::quit, "q", ":quit  "},
    {KeyMode::command, key_presses::repaint, "", ""},
    {KeyMode::command, key_presses::sort, "", ""},
    {KeyMode::search, key_presses::searching, "", ""},
    {KeyMode::search, key_presses::repaint, "", ""},
});

// A key bound twice in one mode would do only what its first binding says.
constexpr bool same_key(const KeyPress& a, const KeyPress& b) {
    return a.code == b.code && a.ch == b.ch && a.modifiers == b.modifiers;
}
static_assert(
    [] {
        for (std::size_t i = 0; i < KEY_BINDINGS.size(); ++i) {
            for (std::size_t j = i; j < KEY_BINDINGS.size(); ++j) {
                const KeyBinding& a = KEY_BINDINGS[i];
                const KeyBinding& b = KEY_BINDINGS[j];
                if (a.mode != b.mode) continue;
                for (std::size_t m = 0; m < a.presses.size(); ++m) {
                    for (std::size_t n = i == j ? m + 1 : 0; n < b.presses.size(); ++n) {
                        if (same_key(a.presses[m], b.presses[n])) return false;
                    }
                }
            }
        }
        return true;
    }(),
    "each key once per mode");

// The press in `mode` that `key` is, if any.
const KeyPress* find_key_press(const base::KeyEvent& key, KeyMode mode);

}  // namespace tv::model
