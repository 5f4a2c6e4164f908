#include "cli/command_line_text.hpp"

#include <cstdio>

namespace tv::cli {

namespace {

bool shown_escaped(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string escape_controls(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (char32_t c : base::utf8_code_points_lossy(utf8)) {
        if (!shown_escaped(c)) {
            base::append_utf8(text, c);
            continue;
        }
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
        text += escape;
    }
    return text;
}

std::string invoked_name(std::string_view argv0, std::string_view fallback) {
    // Path components as the platform reads them: empty ones and "." vanish,
    // and a path ending in ".." or naming only the root has no file name.
    std::string_view last;
    while (!argv0.empty()) {
        const std::size_t slash = argv0.find('/');
        const std::string_view component = argv0.substr(0, slash);
        if (!component.empty() && component != ".") last = component;
        if (slash == std::string_view::npos) break;
        argv0.remove_prefix(slash + 1);
    }
    if (last.empty() || last == ".." || !base::is_valid_utf8(last)) return std::string(fallback);
    return std::string(last);
}

}  // namespace tv::cli
