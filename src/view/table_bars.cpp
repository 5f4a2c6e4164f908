#include "view/table_bars.hpp"

#include <string>

#include "model/tabs.hpp"

Line table_tab_bar(const App& app) {
    const Style current{.fg = colors::Black, .bg = colors::White, .add = Bold};
    const Style other{.fg = colors::DarkGray};
    Line line;
    for (std::size_t i = 0; i < TABS.size(); ++i) {
        if (i > 0) line.push_back(Span{" ", Style{}});
        line.push_back(Span{"[" + std::string(TABS[i].label) + "]", i == app.tab ? current : other});
    }
    if (app.search_mode) {
        line.push_back(Span{"  ", Style{}});
        line.push_back(Span{"Search: " + app.search + "_", Style{.fg = colors::Yellow}});
    } else if (!app.search.empty()) {
        line.push_back(Span{"  ", Style{}});
        line.push_back(Span{"Filter: " + app.search, Style{.fg = colors::Cyan}});
    }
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
