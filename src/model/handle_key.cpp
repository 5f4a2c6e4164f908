#include "model/handle_key.hpp"

#include "base/utf8.hpp"
#include "model/get_rows.hpp"

namespace tv::model {

namespace {

bool is_scalar_value(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void handle_search_key(const base::KeyEvent& key, App& app) {
    switch (key.code) {
        case base::KeyCode::Char:
            // Surrogates and values beyond Unicode are not characters; appending
            // them would leave the search text invalid UTF-8.
            if (is_scalar_value(key.ch)) {
                base::append_utf8(app.search, key.ch);
            }
            app.scroll = 0;
            break;
        case base::KeyCode::Backspace:
            base::pop_code_point(app.search);
            app.scroll = 0;
            break;
        case base::KeyCode::Enter: app.search_mode = false; break;
        case base::KeyCode::Esc:
            app.search_mode = false;
            app.search.clear();
            app.scroll = 0;
            break;
        default: break;
    }
}

// The largest scroll offset that still fills a page; 0 when everything fits.
std::uint64_t last_offset(const App& app, std::uint64_t page) {
    const std::uint64_t count = count_rows(app);
    return count > page ? count - page : 0;
}

// scroll + step, but no further than last; an offset already past last (the list
// shrank) is pulled back to it.
std::uint64_t advance(std::uint64_t scroll, std::uint64_t step, std::uint64_t last) {
    return scroll < last && last - scroll > step ? scroll + step : last;
}

std::uint64_t retreat(std::uint64_t scroll, std::uint64_t step) { return scroll > step ? scroll - step : 0; }

bool handle_command_char(const base::KeyEvent& key, App& app, std::uint64_t page) {
    const char32_t c = key.ch;
    if (c == U'k') {
        app.scroll = retreat(app.scroll, 1);
    } else if (c == U'j') {
        app.scroll = advance(app.scroll, 1, last_offset(app, page));
    } else if (c == U'/') {
        app.search_mode = true;
        app.search.clear();
        app.scroll = 0;
    } else if (c >= U'1' && c <= U'8') {
        app.tab = c - U'1';
        app.scroll = 0;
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
        case base::KeyCode::Up: app.scroll = retreat(app.scroll, 1); break;
        case base::KeyCode::Down: app.scroll = advance(app.scroll, 1, last_offset(app, page)); break;
        case base::KeyCode::PageUp: app.scroll = retreat(app.scroll, page); break;
        case base::KeyCode::PageDown: app.scroll = advance(app.scroll, page, last_offset(app, page)); break;
        case base::KeyCode::Esc:
            app.search.clear();
            app.scroll = 0;
            break;
        default: break;
    }
    return false;
}

}  // namespace

bool handle_key(const base::KeyEvent& key, App& app, std::uint64_t visible_rows) {
    if (app.search_mode) {
        handle_search_key(key, app);
        return false;
    }
    return handle_command_key(key, app, visible_rows);
}

}  // namespace tv::model
