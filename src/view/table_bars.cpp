#include "view/table_bars.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "model/key_bindings.hpp"
#include "model/tabs.hpp"
#include "tui/width.hpp"
#include "view/escaped_symbol.hpp"
#include "view/format.hpp"

namespace tv::view {

namespace {

tui::Line tab_captions(const model::App& app) {
    const tui::Style current{.fg = tui::colors::Black, .bg = tui::colors::White, .add = tui::Bold};
    const tui::Style other{.fg = tui::colors::DarkGray};
    tui::Line line;
    for (std::size_t i = 0; i < model::TABS.size(); ++i) {
        if (i > 0) line.push_back(tui::Span{" ", tui::Style{}});
        line.push_back(tui::Span{"[" + std::string(model::TABS[i].label) + "]", i == app.view.tab ? current : other});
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

TabBar table_tab_bar(const model::App& app, std::size_t width) {
    tui::Line line = tab_captions(app);
    const std::size_t tabs = line_width(line);
    std::size_t caption_columns = tabs;
    if (app.view.search_mode || !app.view.search.empty()) {
        const std::string_view separator = "  ";
        const std::string_view label = app.view.search_mode ? "Search: " : "Filter: ";
        const std::string_view cursor = app.view.search_mode ? "_" : "";
        const tui::Style style{.fg = app.view.search_mode ? tui::colors::Yellow : tui::colors::Cyan};
        const std::size_t indicator =
            separator.size() + label.size() + tui::text_width(app.view.search) + cursor.size();

        // Whatever is cut, the indicator is not: it says where the keys go.
        if (tabs + indicator > width) {
            if (indicator >= width) {
                // No room for any tab: the indicator starts the line, and a query
                // too long for the rest shows its end, where the typing is.
                std::size_t fixed = label.size() + cursor.size();
                std::string_view query = tui::tail_columns(app.view.search, width > fixed ? width - fixed : 0);
                return TabBar{
                    tui::Line{tui::Span{std::string(label) + std::string(query) + std::string(cursor), style}}, {}};
            }
            line = cut_line(std::move(line), width - indicator);
        }
        caption_columns = line_width(line);
        line.push_back(tui::Span{std::string(separator), tui::Style{}});
        line.push_back(tui::Span{std::string(label) + app.view.search + std::string(cursor), style});
    }
    // Captions and the single spaces between them alternate from the left edge.
    TabBar bar{std::move(line), {}};
    const std::size_t shown = std::min(width, caption_columns);
    std::size_t left = 0;
    for (std::size_t i = 0; i < model::TABS.size() * 2 - 1 && left < shown; ++i) {
        const std::size_t span_width = tui::text_width(bar.line[i].text);
        if (i % 2 == 0 && span_width > 0) {
            bar.captions.push_back(CaptionPlace{i / 2, left, std::min(span_width, shown - left)});
        }
        left += span_width;
    }
    return bar;
}

namespace {

tui::Span position_span(std::size_t position, std::size_t count) {
    return tui::Span{std::to_string(position) + "/" + std::to_string(count), tui::Style{.fg = tui::colors::DarkGray}};
}

}  // namespace

tui::Line table_footer(std::size_t position, std::size_t count) {
    const tui::Style key{.fg = tui::colors::Yellow};
    tui::Line line;
    for (const model::KeyBinding& binding : model::KEY_BINDINGS) {
        if (binding.mode != model::KeyMode::command || binding.hint_keys.empty()) continue;
        line.push_back(tui::Span{std::string(binding.hint_keys), key});
        line.push_back(tui::Span{std::string(binding.hint), tui::Style{}});
    }
    line.push_back(position_span(position, count));
    return line;
}

tui::Line table_details(const model::SymbolRow& row, std::size_t position, std::size_t count) {
    const tui::Style label{.fg = tui::colors::DarkGray};
    const tui::Span gap{"  ", tui::Style{}};
    // Absent members read as a dim "-", as in the table.
    auto value = [](const auto& member, auto format) {
        if (!member) return tui::Span{"-", tui::Style{.fg = tui::colors::DarkGray}};
        return tui::Span{format(*member), tui::Style{}};
    };
    auto text = [](const std::string& s) { return s; };
    return tui::Line{
        tui::Span{escaped_symbol(row.sym), tui::Style{.fg = tui::colors::White, .add = tui::Bold}},
        gap,
        value(row.name, text),
        gap,
        value(row.sector, text),
        gap,
        tui::Span{"Float ", label},
        value(row.float_, fmt_count),
        gap,
        tui::Span{"Mkt cap ", label},
        value(row.mcap, fmt_dollars),
        gap,
        tui::Span{"Trades ", label},
        tui::Span{fmt_count(row.tc), tui::Style{}},
        gap,
        position_span(position, count),
    };
}

}  // namespace tv::view
