#include "model/handle_paste.hpp"

#include "base/utf8.hpp"

namespace tv::model {

namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

}  // namespace

void handle_paste(std::string_view text, App& app) {
    if (!app.view.search_mode) return;
    bool typed = false;
    while (!text.empty()) {
        base::Utf8Step step = base::decode_utf8_step(text);
        if (step.valid && !is_control(step.code_point)) {
            app.view.search.append(text.substr(0, step.length));
            typed = true;
        }
        text.remove_prefix(step.length);
    }
    // As a typed character does, the search starts the list from its top.
    if (typed) app.view.scroll = 0;
}

}  // namespace tv::model
