#include "view/summary_lines.hpp"

#include <string>

#include "view/format.hpp"

namespace {

constexpr std::size_t sector_name_bytes = 12;
const char* const entry_separator = "  ·  ";

Style fg(Color color) { return Style{.fg = color}; }
Style fg_bold(Color color) { return Style{.fg = color, .add = Bold}; }
const Style plain{};

Line breadth_line(const SummaryFigures& figures, bool connected) {
    std::string status = connected ? "Connected" : "Disconnected";
    return Line{
        {"●", fg(connected ? colors::Green : colors::Red)},
        {" " + status + "  │  " + std::to_string(figures.listed) + " symbols  │  ", plain},
        {"▲ " + std::to_string(figures.up), fg(colors::Green)},
        {"  ", plain},
        {"▼ " + std::to_string(figures.down), fg(colors::Red)},
        {"  ", plain},
        {"─ " + std::to_string(figures.flat), fg(colors::DarkGray)},
    };
}

Line sectors_line(const SummaryFigures& figures) {
    Line line{{"Sectors:  ", fg(colors::DarkGray)}};
    auto sectors = figures.sectors.items();
    if (sectors.empty()) line.push_back({"no data", fg(colors::DarkGray)});
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        if (i > 0) line.push_back({entry_separator, plain});
        line.push_back({std::string(cut_utf8(sectors[i].sector, sector_name_bytes)) + " ", plain});
        line.push_back({fmt_pct(sectors[i].mean), fg(sign_color(sectors[i].mean))});
    }
    return line;
}

Line dollar_leaders_line(const SummaryFigures& figures) {
    Line line{{"$ Leaders:  ", fg(colors::DarkGray)}};
    auto leaders = figures.dollar_leaders.items();
    if (leaders.empty()) line.push_back({"no data", fg(colors::DarkGray)});
    for (std::size_t i = 0; i < leaders.size(); ++i) {
        if (i > 0) line.push_back({entry_separator, plain});
        line.push_back({std::string(leaders[i].sym), fg_bold(colors::White)});
        line.push_back({" " + fmt_dollars(leaders[i].dvol), plain});
    }
    return line;
}

Line hod_line(const SummaryFigures& figures) {
    Line line{
        {"HOD Breaks:  ", fg(colors::DarkGray)},
        {std::to_string(figures.hod_count) + " symbols", plain},
    };
    auto leaders = figures.hod_leaders.items();
    if (!leaders.empty()) line.push_back({"  ·  Top: ", plain});
    for (std::size_t i = 0; i < leaders.size(); ++i) {
        if (i > 0) line.push_back({"  ", plain});
        line.push_back({std::string(leaders[i].sym), fg_bold(colors::Yellow)});
        line.push_back({" " + std::to_string(leaders[i].hodc) + "x", fg(colors::Yellow)});
    }
    return line;
}

}  // namespace

std::string_view cut_utf8(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t cut = max_bytes;
    // Continuation bytes look like 10xxxxxx: back off until the first byte
    // left out starts a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::array<Line, 4> summary_lines(const SummaryFigures& figures, bool connected) {
    return {breadth_line(figures, connected), sectors_line(figures), dollar_leaders_line(figures), hod_line(figures)};
}
