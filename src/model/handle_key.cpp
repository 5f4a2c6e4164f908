#include "model/handle_key.hpp"

#include "base/utf8.hpp"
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

void handle_search_key(const base::KeyEvent& key, ViewState& view) {
    switch (key.code) {
        case base::KeyCode::Char:
            // Surrogates and values beyond Unicode are not characters; appending
            // them would leave the search text invalid UTF-8.
            if (is_scalar_value(key.ch)) {
                base::append_utf8(view.search, key.ch);
            }
            view.scroll = 0;
            break;
        case base::KeyCode::Backspace:
            base::pop_code_point(view.search);
            view.scroll = 0;
            break;
        case base::KeyCode::Enter: view.search_mode = false; break;
        case base::KeyCode::Esc: clear_view(view); break;
        default: break;
    }
}

bool handle_command_char(const base::KeyEvent& key, App& app, std::uint64_t page) {
    const char32_t c = key.ch;
    if (c == U'k') {
        scroll_up(app, 1);
    } else if (c == U'j') {
        scroll_down(app, 1, page);
    } else if (c == U'/') {
        app.view.search_mode = true;
        app.view.search.clear();
        app.view.scroll = 0;
    } else if (c >= static_cast<char32_t>(first_tab_key) && c <= static_cast<char32_t>(last_tab_key)) {
        choose_tab(app, c - static_cast<char32_t>(first_tab_key));
    } else if (c == U'q') {
        return true;
    } else if (c == U'c') {
        return (key.modifiers & base::Control) != 0;
    }
    return false;
}

bool handle_command_key(const base::KeyEvent& key, App& app, std::uint64_t page) {
    switch (key.code) {
        case base::KeyCode::Char: return handle_command_char(key, app, page);
        case base::KeyCode::Up: scroll_up(app, 1); break;
        case base::KeyCode::Down: scroll_down(app, 1, page); break;
        case base::KeyCode::PageUp: scroll_up(app, page); break;
        case base::KeyCode::PageDown: scroll_down(app, page, page); break;
        case base::KeyCode::Esc: clear_view(app.view); break;
        default: break;
    }
    return false;
}

}  // namespace

bool handle_key(const base::KeyEvent& key, App& app, std::uint64_t visible_rows) {
    if (app.view.search_mode) {
        handle_search_key(key, app.view);
        return false;
    }
    return handle_command_key(key, app, visible_rows);
}

}  // namespace tv::model
