#include "view/summary_lines.hpp"

#include <initializer_list>
#include <string>
#include <utility>

#include "base/utf8.hpp"
#include "tui/width.hpp"
#include "view/format.hpp"

namespace tv::view {

namespace {

constexpr std::size_t sector_name_bytes = 12;
// A longer symbol is cut to this many cells with "…", so that one long symbol
// cannot push the figures of the others off the line.
constexpr std::size_t symbol_columns = 12;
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

tui::Line status_lead(bool connected, std::string_view quiet_note) {
    if (!connected) return {{"●", fg(tui::colors::Red)}, {" Disconnected", plain}};
    if (quiet_note.empty()) return {{"●", fg(tui::colors::Green)}, {" Connected", plain}};
    // Still connected, since a quiet server may be fine, but the figures may be old.
    return {{"●", fg(tui::colors::Yellow)}, {" Connected (" + std::string(quiet_note) + ")", fg(tui::colors::Yellow)}};
}

tui::Line breadth_line(const SummaryFigures& figures, bool connected, std::string_view quiet_note, std::size_t width) {
    ItemLine line = item_line(width, status_lead(connected, quiet_note));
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
                        {std::string(base::cut_utf8(sectors[i].sector, sector_name_bytes)) + " ", plain},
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

std::array<tui::Line, 4> summary_lines(const SummaryFigures& figures, bool connected, std::string_view quiet_note,
                                       std::size_t width) {
    return {breadth_line(figures, connected, quiet_note, width), sectors_line(figures, width),
            dollar_leaders_line(figures, width), hod_line(figures, width)};
}

}  // namespace tv::view
