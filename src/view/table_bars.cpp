#include "view/table_bars.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "model/tabs.hpp"
#include "tui/width.hpp"

namespace {

Line tab_captions(const App& app) {
    const Style current{.fg = colors::Black, .bg = colors::White, .add = Bold};
    const Style other{.fg = colors::DarkGray};
    Line line;
    for (std::size_t i = 0; i < TABS.size(); ++i) {
        if (i > 0) line.push_back(Span{" ", Style{}});
        line.push_back(Span{"[" + std::string(TABS[i].label) + "]", i == app.tab ? current : other});
    }
    return line;
}

std::size_t line_width(const Line& line) {
    std::size_t width = 0;
    for (const Span& span : line) width += text_width(span.text);
    return width;
}

// `line` cut after `columns` display columns.
Line cut_line(Line line, std::size_t columns) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        std::string_view kept = head_columns(line[i].text, columns - used);
        used += text_width(kept);
        if (kept.size() < line[i].text.size()) {
            line[i].text.resize(kept.size());
            line.resize(i + 1);
            break;
        }
    }
    return line;
}

}  // namespace

Line table_tab_bar(const App& app, std::size_t width) {
    Line line = tab_captions(app);
    if (!app.search_mode && app.search.empty()) return line;

    const std::string_view separator = "  ";
    const std::string_view label = app.search_mode ? "Search: " : "Filter: ";
    const std::string_view cursor = app.search_mode ? "_" : "";
    const Style style{.fg = app.search_mode ? colors::Yellow : colors::Cyan};
    const std::size_t indicator = separator.size() + label.size() + text_width(app.search) + cursor.size();
    const std::size_t tabs = line_width(line);

    // Whatever is cut, the indicator is not: it says where the keys go.
    if (tabs + indicator > width) {
        if (indicator < width) {
            line = cut_line(std::move(line), width - indicator);
        } else {
            // No room for any tab: the indicator starts the line, and a query
            // too long for the rest shows its end, where the typing is.
            std::size_t fixed = label.size() + cursor.size();
            std::string_view query = tail_columns(app.search, width > fixed ? width - fixed : 0);
            return Line{Span{std::string(label) + std::string(query) + std::string(cursor), style}};
        }
    }
    line.push_back(Span{std::string(separator), Style{}});
    line.push_back(Span{std::string(label) + app.search + std::string(cursor), style});
    return line;
}

Line table_footer(std::size_t position, std::size_t count) {
    const Style key{.fg = colors::Yellow};
    return Line{
        Span{"1-8", key},
        Span{":tabs  ", Style{}},
        Span{"↑↓jk", key},
        Span{":scroll  ", Style{}},
        Span{"PgUp/PgDn", key},
        Span{":page  ", Style{}},
        Span{"/", key},
        Span{":search  ", Style{}},
        Span{"Esc", key},
        Span{":clear  ", Style{}},
        Span{"q", key},
        Span{":quit  ", Style{}},
        Span{std::to_string(position) + "/" + std::to_string(count), Style{.fg = colors::DarkGray}},
    };
}
