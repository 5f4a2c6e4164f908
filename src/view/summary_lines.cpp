#include "view/summary_lines.hpp"

#include <initializer_list>
#include <string>
#include <utility>

#include "tui/width.hpp"
#include "view/format.hpp"

namespace tv::view {

namespace {

// A longer symbol or sector name is cut to this many cells with "…", so that
// one long name cannot push the figures of the others off the line.
constexpr std::size_t symbol_columns = 12;
constexpr std::size_t sector_columns = 12;
const char* const entry_separator = "  ·  ";

tui::Style fg(tui::Color color) { return tui::Style{.fg = color}; }
tui::Style fg_bold(tui::Color color) { return tui::Style{.fg = color, .add = tui::Bold}; }
const tui::Style plain{};

// A line whose items are shown whole or not at all. The lead, the line's
// label, is drawn as far as it fits; after it, the first item that would cross
// the right edge is left out with every item after it, so no name or figure
// shows in part and the items shown keep their ranks.
struct ItemLine {
    tui::Line spans;
    std::size_t room = 0;  // columns left for items
    bool full = false;     // an item was left out; no later one is added
};

ItemLine item_line(std::size_t width, tui::Line lead) {
    std::size_t used = 0;
    for (const tui::Span& span : lead) used += tui::text_width(span.text);
    return ItemLine{std::move(lead), used < width ? width - used : 0};
}

void add_item(ItemLine& line, std::initializer_list<tui::Span> item) {
    if (line.full) return;
    std::size_t width = 0;
    for (const tui::Span& span : item) width += tui::text_width(span.text);
    if (width > line.room) {
        line.full = true;
        return;
    }
    line.room -= width;
    line.spans.insert(line.spans.end(), item);
}

tui::Line status_spans(const StatusLead& status, std::size_t width) {
    const std::size_t room = width > 1 ? width - 1 : 0;
    return {{"●", fg(status.dot)},
            {tui::cut_with_ellipsis(status.text, room), status.warning ? fg(tui::colors::Yellow) : plain}};
}

tui::Line breadth_line(const SummaryFigures& figures, const StatusLead& status, std::size_t width) {
    ItemLine line = item_line(width, status_spans(status, width));
    add_item(line, {{"  │  " + std::to_string(figures.listed) + " symbols", plain}});
    add_item(line, {{"  │  ", plain}, {"▲ " + std::to_string(figures.up), fg(tui::colors::Green)}});
    add_item(line, {{"  ", plain}, {"▼ " + std::to_string(figures.down), fg(tui::colors::Red)}});
    add_item(line, {{"  ", plain}, {"─ " + std::to_string(figures.flat), fg(tui::colors::DarkGray)}});
    return std::move(line.spans);
}

tui::Line sectors_line(const SummaryFigures& figures, std::size_t width) {
    ItemLine line = item_line(width, {{"Sectors:  ", fg(tui::colors::DarkGray)}});
    auto sectors = figures.sectors.items();
    if (sectors.empty()) add_item(line, {{"no data", fg(tui::colors::DarkGray)}});
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        add_item(line, {{i > 0 ? entry_separator : "", plain},
                        {tui::cut_with_ellipsis(sectors[i].sector, sector_columns) + " ", plain},
                        {fmt_pct(sectors[i].mean), fg(sign_color(sectors[i].mean))}});
    }
    return std::move(line.spans);
}

tui::Line dollar_leaders_line(const SummaryFigures& figures, std::size_t width) {
    ItemLine line = item_line(width, {{"$ Leaders:  ", fg(tui::colors::DarkGray)}});
    auto leaders = figures.dollar_leaders.items();
    if (leaders.empty()) add_item(line, {{"no data", fg(tui::colors::DarkGray)}});
    for (std::size_t i = 0; i < leaders.size(); ++i) {
        add_item(line, {{i > 0 ? entry_separator : "", plain},
                        {tui::cut_with_ellipsis(leaders[i].sym, symbol_columns), fg_bold(tui::colors::White)},
                        {" " + fmt_dollars(leaders[i].dvol), plain}});
    }
    return std::move(line.spans);
}

tui::Line hod_line(const SummaryFigures& figures, std::size_t width) {
    ItemLine line = item_line(width, {{"HOD Breaks:  ", fg(tui::colors::DarkGray)}});
    add_item(line, {{std::to_string(figures.hod_count) + " symbols", plain}});
    auto leaders = figures.hod_leaders.items();
    for (std::size_t i = 0; i < leaders.size(); ++i) {
        // The lead-in goes with the first leader, so it never ends the line.
        add_item(line, {{i > 0 ? "  " : "  ·  Top: ", plain},
                        {tui::cut_with_ellipsis(leaders[i].sym, symbol_columns), fg_bold(tui::colors::Yellow)},
                        {" " + fmt_new_highs(leaders[i].hodc) + "x", fg(tui::colors::Yellow)}});
    }
    return std::move(line.spans);
}

}  // namespace

std::array<tui::Line, 4> summary_lines(const SummaryFigures& figures, const StatusLead& status, std::size_t width) {
    return {breadth_line(figures, status, width), sectors_line(figures, width), dollar_leaders_line(figures, width),
            hod_line(figures, width)};
}

}  // namespace tv::view
