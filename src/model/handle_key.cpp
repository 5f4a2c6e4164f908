#include "model/handle_key.hpp"

#include "base/utf8.hpp"
#include "model/key_bindings.hpp"
#include "model/tabs.hpp"
#include "model/view_changes.hpp"

namespace tv::model {

namespace {

bool is_scalar_value(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Esc in either mode: an open details line closes, and only it; without one,
// no search and the list from its top.
void clear_view(ViewState& view) {
    if (view.details) {
        view.details.reset();
        return;
    }
    view.search_mode = false;
    view.search.clear();
    view.scroll = 0;
}

void do_action(const KeyPress& press, const base::KeyEvent& key, App& app, std::uint64_t page) {
    ViewState& view = app.view;
    switch (press.action) {
        case KeyAction::choose_tab: choose_tab(app, key.ch - static_cast<char32_t>(first_tab_key)); break;
        case KeyAction::row_up: scroll_up(app, 1); break;
        case KeyAction::row_down: scroll_down(app, 1, page); break;
        case KeyAction::page_up: scroll_up(app, page); break;
        case KeyAction::page_down: scroll_down(app, page, page); break;
        case KeyAction::start_search:
            view.search_mode = true;
            view.search.clear();
            view.scroll = 0;
            break;
        case KeyAction::clear_view: clear_view(view); break;
        case KeyAction::delete_char:
            base::pop_code_point(view.search);
            view.scroll = 0;
            break;
        case KeyAction::keep_search: view.search_mode = false; break;
        case KeyAction::sort_left: move_sort(app, false); break;
        case KeyAction::sort_right: move_sort(app, true); break;
        case KeyAction::sort_reverse: reverse_sort(app); break;
        case KeyAction::quit:
        case KeyAction::repaint: break;
    }
}

// A character that is no key of search mode is search text.
void type_search_char(char32_t c, ViewState& view) {
    // Surrogates and values beyond Unicode are not characters; appending
    // them would leave the search text invalid UTF-8.
    if (is_scalar_value(c)) base::append_utf8(view.search, c);
    view.scroll = 0;
}

}  // namespace

bool handle_key(const base::KeyEvent& key, App& app, std::uint64_t visible_rows) {
    const KeyMode mode = app.view.search_mode ? KeyMode::search : KeyMode::command;
    if (const KeyPress* press = find_key_press(key, mode)) {
        do_action(*press, key, app, visible_rows);
        return press->action == KeyAction::quit;
    }
    if (mode == KeyMode::search && key.code == base::KeyCode::Char) type_search_char(key.ch, app.view);
    return false;
}

}  // namespace tv::model
