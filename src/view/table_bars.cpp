#include "view/table_bars.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "model/tabs.hpp"
#include "tui/width.hpp"

namespace tv::view {

namespace {

tui::Line tab_captions(const model::App& app) {
    const tui::Style current{.fg = tui::colors::Black, .bg = tui::colors::White, .add = tui::Bold};
    const tui::Style other{.fg = tui::colors::DarkGray};
    tui::Line line;
    for (std::size_t i = 0; i < model::TABS.size(); ++i) {
        if (i > 0) line.push_back(tui::Span{" ", tui::Style{}});
        line.push_back(tui::Span{"[" + std::string(model::TABS[i].label) + "]", i == app.tab ? current : other});
    }
    return line;
}

std::size_t line_width(const tui::Line& line) {
    std::size_t width = 0;
    for (const tui::Span& span : line) width += tui::text_width(span.text);
    return width;
}

// `line` cut after `columns` display columns.
tui::Line cut_line(tui::Line line, std::size_t columns) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        std::string_view kept = tui::head_columns(line[i].text, columns - used);
        used += tui::text_width(kept);
        if (kept.size() < line[i].text.size()) {
            line[i].text.resize(kept.size());
            line.resize(i + 1);
            break;
        }
    }
    return line;
}

}  // namespace

tui::Line table_tab_bar(const model::App& app, std::size_t width) {
    tui::Line line = tab_captions(app);
    if (!app.search_mode && app.search.empty()) return line;

    const std::string_view separator = "  ";
    const std::string_view label = app.search_mode ? "Search: " : "Filter: ";
    const std::string_view cursor = app.search_mode ? "_" : "";
    const tui::Style style{.fg = app.search_mode ? tui::colors::Yellow : tui::colors::Cyan};
    const std::size_t indicator = separator.size() + label.size() + tui::text_width(app.search) + cursor.size();
    const std::size_t tabs = line_width(line);

    // Whatever is cut, the indicator is not: it says where the keys go.
    if (tabs + indicator > width) {
        if (indicator < width) {
            line = cut_line(std::move(line), width - indicator);
        } else {
            // No room for any tab: the indicator starts the line, and a query
            // too long for the rest shows its end, where the typing is.
            std::size_t fixed = label.size() + cursor.size();
            std::string_view query = tui::tail_columns(app.search, width > fixed ? width - fixed : 0);
            return tui::Line{tui::Span{std::string(label) + std::string(query) + std::string(cursor), style}};
        }
    }
    line.push_back(tui::Span{std::string(separator), tui::Style{}});
    line.push_back(tui::Span{std::string(label) + app.search + std::string(cursor), style});
    return line;
}

tui::Line table_footer(std::size_t position, std::size_t count) {
    const tui::Style key{.fg = tui::colors::Yellow};
    return tui::Line{
        tui::Span{"1-8", key},
        tui::Span{":tabs  ", tui::Style{}},
        tui::Span{"↑↓jk", key},
        tui::Span{":scroll  ", tui::Style{}},
        tui::Span{"PgUp/PgDn", key},
        tui::Span{":page  ", tui::Style{}},
        tui::Span{"/", key},
        tui::Span{":search  ", tui::Style{}},
        tui::Span{"Esc", key},
        tui::Span{":clear  ", tui::Style{}},
        tui::Span{"q", key},
        tui::Span{":quit  ", tui::Style{}},
        tui::Span{std::to_string(position) + "/" + std::to_string(count), tui::Style{.fg = tui::colors::DarkGray}},
    };
}

}  // namespace tv::view
