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

// The captions in one of the forms the tab bar tries, and where each lies.
struct Captions {
    tui::Line line;
    std::vector<CaptionPlace> places;
    std::size_t width = 0;
};

// Each tab's label, cut to `label_cells` with "…" where longer (0: its key
// alone); `spaced` puts a space between neighbours, where the brackets alone
// would part them.
Captions tab_captions(const model::App& app, bool spaced, std::size_t label_cells) {
    const tui::Style current{.fg = tui::colors::Black, .bg = tui::colors::White, .add = tui::Bold};
    const tui::Style other{.fg = tui::colors::DarkGray};
    Captions captions;
    for (std::size_t i = 0; i < model::TABS.size(); ++i) {
        if (i > 0 && spaced) {
            captions.line.push_back(tui::Span{" ", tui::Style{}});
            captions.width += 1;
        }
        const std::string_view label = model::TABS[i].label;
        const std::string shown = label_cells == 0 ? std::string(label.substr(0, label.find(':')))
                                                   : tui::cut_with_ellipsis(label, label_cells);
        std::string text = "[" + shown + "]";
        const std::size_t width = tui::text_width(text);
        captions.places.push_back(CaptionPlace{i, captions.width, width});
        captions.line.push_back(tui::Span{std::move(text), i == app.view.tab ? current : other});
        captions.width += width;
    }
    return captions;
}

// The captions in at most `room` columns: all of them with the spaces
// between, else without the spaces, else with the labels cut ever shorter,
// else the tabs' keys alone, which are cut at the edge as a last resort. So
// every key shows down to 24 columns.
Captions fitted_captions(const model::App& app, std::size_t room) {
    std::size_t longest = 0;
    for (const model::Tab& tab : model::TABS) longest = std::max(longest, tui::text_width(tab.label));
    if (Captions spaced = tab_captions(app, true, longest); spaced.width <= room) return spaced;
    // Down to a label of its key, the colon and "…".
    for (std::size_t cells = longest; cells >= 3; --cells) {
        if (Captions packed = tab_captions(app, false, cells); packed.width <= room) return packed;
    }
    Captions keys = tab_captions(app, false, 0);
    if (keys.width <= room) return keys;
    std::size_t used = 0;
    for (std::size_t i = 0; i < keys.line.size(); ++i) {
        const std::string_view kept = tui::head_columns(keys.line[i].text, room - used);
        used += tui::text_width(kept);
        if (kept.size() < keys.line[i].text.size()) {
            keys.line[i].text.resize(kept.size());
            keys.line.resize(i + 1);
            keys.places.resize(i + 1);
            keys.places[i].width = tui::text_width(kept);
            break;
        }
    }
    keys.width = used;
    return keys;
}

}  // namespace

TabBar table_tab_bar(const model::App& app, std::size_t width) {
    if (!app.view.search_mode && app.view.search.empty()) {
        Captions captions = fitted_captions(app, width);
        return TabBar{std::move(captions.line), std::move(captions.places)};
    }
    const std::string_view separator = "  ";
    const std::string_view label = app.view.search_mode ? "Search: " : "Filter: ";
    const std::string_view cursor = app.view.search_mode ? "_" : "";
    const tui::Style style{.fg = app.view.search_mode ? tui::colors::Yellow : tui::colors::Cyan};
    const std::size_t indicator = separator.size() + label.size() + tui::text_width(app.view.search) + cursor.size();
    // Whatever is cut, the indicator is not: it says where the keys go.
    if (indicator >= width) {
        // No room for any tab: the indicator starts the line, and a query
        // too long for the rest shows its end, where the typing is.
        std::size_t fixed = label.size() + cursor.size();
        std::string_view query = tui::tail_columns(app.view.search, width > fixed ? width - fixed : 0);
        return TabBar{tui::Line{tui::Span{std::string(label) + std::string(query) + std::string(cursor), style}}, {}};
    }
    Captions captions = fitted_captions(app, width - indicator);
    TabBar bar{std::move(captions.line), std::move(captions.places)};
    bar.line.push_back(tui::Span{std::string(separator), tui::Style{}});
    bar.line.push_back(tui::Span{std::string(label) + app.view.search + std::string(cursor), style});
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
