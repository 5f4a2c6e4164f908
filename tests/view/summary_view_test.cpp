#include "view/summary_view.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/buffer_testing.hpp"
#include "tui/width.hpp"

namespace tv::view {

namespace {

test_support::StyledRun run(std::string text, tui::Color fg = {}, std::uint16_t attrs = tui::NoAttr) {
    return test_support::StyledRun{std::move(text), fg, tui::Color{}, attrs};
}

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// One row of a box `inner` cells wide: the text between the side borders, padded.
std::string framed(const std::string& text, std::size_t inner) {
    return "│" + text + std::string(inner - tui::text_width(text), ' ') + "│";
}

std::string top_border(std::size_t inner) {
    const std::string title = " Korvelle Scanner ";
    return "┌" + title + repeat("─", inner - title.size()) + "┐";
}

std::string bottom_border(std::size_t inner) { return "└" + repeat("─", inner) + "┘"; }

model::SymbolRow listed(std::string sym, double last = 10) {
    model::SymbolRow row;
    row.sym = std::move(sym);
    row.last = last;
    row.hod = last;
    return row;
}

model::SymbolRow sector_row(std::string sym, std::optional<std::string> sector, std::optional<double> chg) {
    model::SymbolRow row = listed(std::move(sym));
    row.sector = std::move(sector);
    row.chg = chg;
    return row;
}

model::SymbolRow dollar_row(std::string sym, double last, double dvol) {
    model::SymbolRow row = listed(std::move(sym), last);
    row.dvol = dvol;
    return row;
}

model::SymbolRow hod_row(std::string sym, double last, std::uint32_t hodc) {
    model::SymbolRow row = listed(std::move(sym), last);
    row.hodc = hodc;
    return row;
}

model::App app_with(std::vector<model::SymbolRow> rows, bool connected = false) {
    model::App app = model::App::create(50);
    model::apply_snapshot(app, std::move(rows));
    app.connected = connected;
    return app;
}

constexpr std::uint16_t panel_width = 80;
constexpr std::size_t panel_inner = panel_width - 2;

tui::Buffer draw(const model::App& app, std::uint16_t width = panel_width, std::uint16_t height = 6) {
    tui::Buffer buffer = tui::Buffer::empty(tui::Rect{0, 0, width, height});
    render_summary(app, tui::Rect{0, 0, width, height}, buffer);
    return buffer;
}

TEST(SummaryViewTest, NoRowsWhileDisconnected) {
    tui::Buffer buffer = draw(app_with({}));
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{
                                  top_border(panel_inner),
                                  framed("● Disconnected  │  0 symbols  │  ▲ 0  ▼ 0  ─ 0", panel_inner),
                                  framed("Sectors:  no data", panel_inner),
                                  framed("$ Leaders:  no data", panel_inner),
                                  framed("HOD Breaks:  0 symbols", panel_inner),
                                  bottom_border(panel_inner),
                              }));
    // Border, title and every default segment set no style at all.
    EXPECT_EQ(test_support::styled_runs(buffer, 0), std::vector<test_support::StyledRun>{});
    EXPECT_EQ(test_support::styled_runs(buffer, 5), std::vector<test_support::StyledRun>{});
    EXPECT_EQ(test_support::styled_runs(buffer, 1), (std::vector<test_support::StyledRun>{run("●", tui::colors::Red), run("▲ 0", tui::colors::Green),
                                                               run("▼ 0", tui::colors::Red), run("─ 0", tui::colors::DarkGray)}));
    EXPECT_EQ(test_support::styled_runs(buffer, 2), std::vector<test_support::StyledRun>{run("Sectors:  no data", tui::colors::DarkGray)});
    EXPECT_EQ(test_support::styled_runs(buffer, 3), std::vector<test_support::StyledRun>{run("$ Leaders:  no data", tui::colors::DarkGray)});
    EXPECT_EQ(test_support::styled_runs(buffer, 4), std::vector<test_support::StyledRun>{run("HOD Breaks:  ", tui::colors::DarkGray)});
}

// 412 listed rows, 230 up, 151 down; three sectors worth showing and a fourth
// that ranks below them; 17 rows with new highs; a huge dollar volume on a row
// without a price, which is no leader.
model::App typical_market() {
    std::vector<model::SymbolRow> rows;
    model::SymbolRow abcd = sector_row("ABCD", "Technology", 3.0);
    abcd.dvol = 812.3e6;
    abcd.hodc = 9;
    model::SymbolRow efg = sector_row("EFG", "Energy", -1.9);
    efg.dvol = 655e6;
    efg.hodc = 7;
    model::SymbolRow hijk = sector_row("HIJK", "Technology", 1.8);
    hijk.dvol = 94e3;
    hijk.hodc = 7;
    model::SymbolRow lmn = sector_row("LMN", "Consumer Cyclical", 0.7);
    lmn.dvol = 90e3;
    model::SymbolRow opq = sector_row("OPQ", "Utilities", 0.5);
    opq.dvol = 5e3;
    model::SymbolRow unpriced = dollar_row("ZERO", 0, 2e9);
    rows = {abcd, efg, hijk, lmn, opq, unpriced};
    // 407 more listed rows without a sector: 226 up, 150 down, 31 flat (some
    // at exactly 0, some without a change), 14 of them with a few new highs.
    for (int i = 0; i < 407; ++i) {
        model::SymbolRow row = dollar_row("F" + std::to_string(i), 2, 1000 + i);
        if (i < 226) {
            row.chg = 1.0;
        } else if (i < 376) {
            row.chg = -1.0;
        } else if (i < 390) {
            row.chg = 0.0;
        }
        if (i < 14) row.hodc = 1 + static_cast<std::uint32_t>(i % 6);
        rows.push_back(std::move(row));
    }
    return app_with(std::move(rows), true);
}

TEST(SummaryViewTest, TypicalMarket) {
    model::App app = typical_market();
    tui::Buffer buffer = draw(app);
    std::vector<std::string> lines = buffer.lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], top_border(panel_inner));
    EXPECT_EQ(lines[1], framed("● Connected  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31", panel_inner));
    EXPECT_EQ(lines[2], framed("Sectors:  Technology +2.4%  ·  Energy -1.9%  ·  Consumer Cyc +0.7%", panel_inner));
    EXPECT_EQ(lines[3], framed("$ Leaders:  ABCD $812.3M  ·  EFG $655.0M  ·  HIJK $94K", panel_inner));
    // EFG and HIJK share second place, in either order.
    bool efg_second = lines[4] == framed("HOD Breaks:  17 symbols  ·  Top: ABCD 9x  EFG 7x  HIJK 7x", panel_inner);
    bool hijk_second = lines[4] == framed("HOD Breaks:  17 symbols  ·  Top: ABCD 9x  HIJK 7x  EFG 7x", panel_inner);
    EXPECT_TRUE(efg_second || hijk_second) << lines[4];
    EXPECT_EQ(lines[5], bottom_border(panel_inner));

    EXPECT_EQ(test_support::styled_runs(buffer, 1), (std::vector<test_support::StyledRun>{run("●", tui::colors::Green), run("▲ 230", tui::colors::Green),
                                                               run("▼ 151", tui::colors::Red), run("─ 31", tui::colors::DarkGray)}));
    EXPECT_EQ(test_support::styled_runs(buffer, 2), (std::vector<test_support::StyledRun>{run("Sectors:  ", tui::colors::DarkGray),
                                                               run("+2.4%", tui::colors::Green), run("-1.9%", tui::colors::Red),
                                                               run("+0.7%", tui::colors::Green)}));
    EXPECT_EQ(test_support::styled_runs(buffer, 3),
              (std::vector<test_support::StyledRun>{run("$ Leaders:  ", tui::colors::DarkGray), run("ABCD", tui::colors::White, tui::Bold),
                                      run("EFG", tui::colors::White, tui::Bold), run("HIJK", tui::colors::White, tui::Bold)}));
    std::string second = hijk_second ? "HIJK" : "EFG";
    std::string third = hijk_second ? "EFG" : "HIJK";
    EXPECT_EQ(test_support::styled_runs(buffer, 4),
              (std::vector<test_support::StyledRun>{run("HOD Breaks:  ", tui::colors::DarkGray), run("ABCD", tui::colors::Yellow, tui::Bold),
                                      run(" 9x", tui::colors::Yellow), run(second, tui::colors::Yellow, tui::Bold),
                                      run(" 7x", tui::colors::Yellow), run(third, tui::colors::Yellow, tui::Bold),
                                      run(" 7x", tui::colors::Yellow)}));
}

TEST(SummaryViewTest, ViewStateDoesNotChangeThePanel) {
    model::App app = typical_market();
    tui::Buffer before = draw(app);
    // A tab and a search that list nothing, a scroll offset far past the end
    // and no room for any row in a tab.
    app.tab = 2;
    app.search = "NOTHING MATCHES";
    app.search_mode = true;
    app.scroll = 1000;
    app.max_rows = 0;
    tui::Buffer after = draw(app);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after.line_text(1), framed("● Connected  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31", panel_inner));
}

// One inner line of the panel, as text and as styled runs.
struct LineCase {
    const char* name;
    std::vector<model::SymbolRow> rows;
    std::uint16_t line;  // 1 to 4
    std::string text;
    std::vector<test_support::StyledRun> styled;
};

TEST(SummaryViewTest, LinesFromSmallMarkets) {
    const std::vector<LineCase> cases = {
        {"flat count floors at 0 when changed rows have no price",
         {[] { model::SymbolRow r = listed("A", 0); r.chg = 1.5; return r; }(),
          [] { model::SymbolRow r = listed("B", 0); r.chg = -2.0; return r; }()},
         1,
         "● Disconnected  │  0 symbols  │  ▲ 1  ▼ 1  ─ 0",
         {run("●", tui::colors::Red), run("▲ 1", tui::colors::Green), run("▼ 1", tui::colors::Red), run("─ 0", tui::colors::DarkGray)}},
        {"absent and zero changes are flat; a negative price is not listed but counts down",
         {sector_row("A", std::nullopt, std::nullopt), sector_row("B", std::nullopt, 0.0),
          sector_row("C", std::nullopt, 1.0), [] { model::SymbolRow r = listed("D", -1); r.chg = -1.0; return r; }()},
         1,
         "● Disconnected  │  3 symbols  │  ▲ 1  ▼ 1  ─ 1",
         {run("●", tui::colors::Red), run("▲ 1", tui::colors::Green), run("▼ 1", tui::colors::Red), run("─ 1", tui::colors::DarkGray)}},
        {"no sector with a change, and changes without a sector",
         {sector_row("A", "Technology", std::nullopt), sector_row("B", std::nullopt, 2.0)},
         2,
         "Sectors:  no data",
         {run("Sectors:  no data", tui::colors::DarkGray)}},
        {"the magnitude ranks, not the sign",
         {sector_row("A", "Technology", 2.0), sector_row("B", "Energy", -3.0)},
         2,
         "Sectors:  Energy -3.0%  ·  Technology +2.0%",
         {run("Sectors:  ", tui::colors::DarkGray), run("-3.0%", tui::colors::Red), run("+2.0%", tui::colors::Green)}},
        {"only the three largest of four",
         {sector_row("A", "Alpha", 1.0), sector_row("B", "Bravo", -4.0), sector_row("C", "Charlie", 2.0),
          sector_row("D", "Delta", 3.0)},
         2,
         "Sectors:  Bravo -4.0%  ·  Delta +3.0%  ·  Charlie +2.0%",
         {run("Sectors:  ", tui::colors::DarkGray), run("-4.0%", tui::colors::Red), run("+3.0%", tui::colors::Green),
          run("+2.0%", tui::colors::Green)}},
        {"names are grouped by exact bytes; an empty name is a sector",
         {sector_row("A", "Tech", 1.0), sector_row("B", "tech", -2.0), sector_row("C", "", 0.5),
          sector_row("D", "Tech", 1.0)},
         2,
         "Sectors:  tech -2.0%  ·  Tech +1.0%  ·   +0.5%",
         {run("Sectors:  ", tui::colors::DarkGray), run("-2.0%", tui::colors::Red), run("+1.0%", tui::colors::Green),
          run("+0.5%", tui::colors::Green)}},
        {"names longer than 12 bytes are cut; 12 bytes stay whole",
         {sector_row("A", "Communication Services", 2.0), sector_row("B", "Conglomerate", -1.0)},
         2,
         "Sectors:  Communicatio +2.0%  ·  Conglomerate -1.0%",
         {run("Sectors:  ", tui::colors::DarkGray), run("+2.0%", tui::colors::Green), run("-1.0%", tui::colors::Red)}},
        {"a cut never splits a character",
         // Byte 12 of the first falls inside its last "é"; the second's first
         // 12 bytes end on a character boundary.
         {sector_row("A", "Électricité", 1.0), sector_row("B", "Télécommunications", -0.5)},
         2,
         "Sectors:  Électricit +1.0%  ·  Télécommun -0.5%",
         {run("Sectors:  ", tui::colors::DarkGray), run("+1.0%", tui::colors::Green), run("-0.5%", tui::colors::Red)}},
        {"past a few dozen sectors the sums keep grouping by name",
         [] {
             // 40 sectors of two rows each, so lookups of sectors met before and
             // after the switch to the hashed index both happen.
             std::vector<model::SymbolRow> rows;
             for (int i = 0; i < 40; ++i) {
                 const double first = i == 39 ? 4.0 : i == 35 ? -2.0 : i == 0 ? 2.0 : 0.1;
                 const double second = i == 39 ? 5.0 : i == 35 ? -4.0 : i == 0 ? 2.2 : 0.1;
                 const std::string sector = "Sector " + std::to_string(i);
                 rows.push_back(sector_row("A" + std::to_string(i), sector, first));
                 rows.push_back(sector_row("B" + std::to_string(i), sector, second));
             }
             return rows;
         }(),
         2,
         "Sectors:  Sector 39 +4.5%  ·  Sector 35 -3.0%  ·  Sector 0 +2.1%",
         {run("Sectors:  ", tui::colors::DarkGray), run("+4.5%", tui::colors::Green), run("-3.0%", tui::colors::Red),
          run("+2.1%", tui::colors::Green)}},
        {"a small negative mean keeps its sign",
         {sector_row("A", "Energy", -0.04)},
         2,
         "Sectors:  Energy -0.0%",
         {run("Sectors:  ", tui::colors::DarkGray), run("-0.0%", tui::colors::Red)}},
        {"a small positive mean",
         {sector_row("A", "Energy", 0.04)},
         2,
         "Sectors:  Energy +0.0%",
         {run("Sectors:  ", tui::colors::DarkGray), run("+0.0%", tui::colors::Green)}},
        {"a zero mean",
         {sector_row("A", "Energy", 1.5), sector_row("B", "Energy", -1.5)},
         2,
         "Sectors:  Energy +0.0%",
         {run("Sectors:  ", tui::colors::DarkGray), run("+0.0%", tui::colors::White)}},
        {"a negative zero mean",
         {sector_row("A", "Energy", -0.0)},
         2,
         "Sectors:  Energy +0.0%",
         {run("Sectors:  ", tui::colors::DarkGray), run("+0.0%", tui::colors::White)}},
        {"the unit is chosen before rounding",
         {dollar_row("A", 1, 999'999), dollar_row("B", 1, 1'000'000)},
         3,
         "$ Leaders:  B $1.0M  ·  A $1000K",
         {run("$ Leaders:  ", tui::colors::DarkGray), run("B", tui::colors::White, tui::Bold), run("A", tui::colors::White, tui::Bold)}},
        {"only rows with a positive price lead",
         {dollar_row("A", 0, 9e9), dollar_row("B", -1, 8e9), dollar_row("C", 0.01, 10)},
         3,
         "$ Leaders:  C $10",
         {run("$ Leaders:  ", tui::colors::DarkGray), run("C", tui::colors::White, tui::Bold)}},
        {"only the three largest dollar volumes of four",
         {dollar_row("A", 1, 1e6), dollar_row("B", 1, 4e6), dollar_row("C", 1, 2e6), dollar_row("D", 1, 3e6)},
         3,
         "$ Leaders:  B $4.0M  ·  D $3.0M  ·  C $2.0M",
         {run("$ Leaders:  ", tui::colors::DarkGray), run("B", tui::colors::White, tui::Bold), run("D", tui::colors::White, tui::Bold),
          run("C", tui::colors::White, tui::Bold)}},
        {"no row with a positive price",
         {dollar_row("A", 0, 5e6)},
         3,
         "$ Leaders:  no data",
         {run("$ Leaders:  no data", tui::colors::DarkGray)}},
        {"new highs count on rows without a price too",
         {hod_row("A", 0, 2), hod_row("B", 5, 0)},
         4,
         "HOD Breaks:  1 symbols  ·  Top: A 2x",
         {run("HOD Breaks:  ", tui::colors::DarkGray), run("A", tui::colors::Yellow, tui::Bold), run(" 2x", tui::colors::Yellow)}},
        {"no new highs: no lead-in and no mark",
         {hod_row("A", 5, 0)},
         4,
         "HOD Breaks:  0 symbols",
         {run("HOD Breaks:  ", tui::colors::DarkGray)}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        tui::Buffer buffer = draw(app_with(c.rows));
        EXPECT_EQ(buffer.line_text(c.line), framed(c.text, panel_inner));
        EXPECT_EQ(test_support::styled_runs(buffer, c.line), c.styled);
    }
}

TEST(SummaryViewTest, HodLeadersAreTheThreeLargestCounts) {
    tui::Buffer buffer = draw(app_with({hod_row("ONE", 1, 1), hod_row("TWO", 1, 3), hod_row("TRI", 1, 5),
                                   hod_row("FOR", 1, 3)}));
    std::string line = buffer.line_text(4);
    bool two_first = line == framed("HOD Breaks:  4 symbols  ·  Top: TRI 5x  TWO 3x  FOR 3x", panel_inner);
    bool for_first = line == framed("HOD Breaks:  4 symbols  ·  Top: TRI 5x  FOR 3x  TWO 3x", panel_inner);
    EXPECT_TRUE(two_first || for_first) << line;
}

TEST(SummaryViewTest, NarrowPanelShowsOnlyWholeItems) {
    model::SymbolRow row = sector_row("A", "Technology", 1.0);
    row.dvol = 5e6;
    row.hodc = 2;
    model::App app = app_with({row}, true);
    // The panel sits inside a larger frame, 3 columns in and 2 rows down.
    tui::Buffer buffer = tui::Buffer::empty(tui::Rect{0, 0, 32, 9});
    render_summary(app, tui::Rect{3, 2, 24, 6}, buffer);
    const std::string left(3, ' ');
    const std::string right(5, ' ');
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{
                                  std::string(32, ' '),
                                  std::string(32, ' '),
                                  left + "┌ Korvelle Scanner ────┐" + right,
                                  left + "│● Connected           │" + right,
                                  left + "│Sectors:              │" + right,
                                  left + "│$ Leaders:  A $5.0M   │" + right,
                                  left + "│HOD Breaks:  1 symbols│" + right,
                                  left + "└──────────────────────┘" + right,
                                  std::string(32, ' '),
                              }));
    EXPECT_EQ(test_support::styled_runs(buffer, 4), (std::vector<test_support::StyledRun>{run("Sectors:  ", tui::colors::DarkGray)}));

    // Narrower than the title: it is cut at the right corner. A line's label
    // is cut too, being the one thing left to show.
    tui::Buffer tiny = draw(app, 12);
    EXPECT_EQ(tiny.line_text(0), "┌ Korvelle ┐");
    EXPECT_EQ(tiny.line_text(1), "│● Connecte│");
    EXPECT_EQ(tiny.line_text(3), "│$ Leaders:│");
}

// Each line ends with its last item that fits whole, never with part of a
// name or a figure, and never skips an item to show a later one.
TEST(SummaryViewTest, NarrowPanelLeavesOutItemsThatWouldBeCut) {
    model::SymbolRow wesa = sector_row("WESA", "Technology", 5.1);
    wesa.dvol = 1283.4e6;
    wesa.hodc = 24;
    model::SymbolRow tlnr = sector_row("TLNR", "Communication Services", -1.1);
    tlnr.dvol = 848.8e6;
    tlnr.hodc = 1234567;
    model::SymbolRow corp = sector_row("CORP", "Healthcare", 0.04);
    corp.dvol = 559.3e6;
    model::App app = app_with({wesa, tlnr, corp}, true);

    const std::string leaders = "$ Leaders:  WESA $1.3B  ·  TLNR $848.8M  ·  CORP $559.3M";
    struct Case {
        std::uint16_t width;  // the panel's, borders included
        std::string line;     // the leaders line between the borders
    };
    const std::vector<Case> cases = {
        {100, leaders + std::string(42, ' ')},
        {60, leaders + "  "},
        {58, leaders},
        {57, "$ Leaders:  WESA $1.3B  ·  TLNR $848.8M" + std::string(16, ' ')},
        {41, "$ Leaders:  WESA $1.3B  ·  TLNR $848.8M"},
        {40, "$ Leaders:  WESA $1.3B" + std::string(16, ' ')},
        {24, "$ Leaders:  WESA $1.3B"},
        {23, "$ Leaders:  " + std::string(9, ' ')},
    };
    for (const Case& c : cases) {
        tui::Buffer buffer = draw(app, c.width);
        EXPECT_EQ(buffer.line_text(3), "│" + c.line + "│") << c.width << " columns";
    }

    // At 40 columns every line ends on a whole item.
    EXPECT_EQ(draw(app, 40).lines(), (std::vector<std::string>{
                                         top_border(38),
                                         framed("● Connected  │  3 symbols  │  ▲ 2  ▼ 1", 38),
                                         framed("Sectors:  Technology +5.1%", 38),
                                         framed("$ Leaders:  WESA $1.3B", 38),
                                         framed("HOD Breaks:  2 symbols", 38),
                                         bottom_border(38),
                                     }));
    // Wide enough for the leaders of new highs; a count too long for its
    // column reads as in the table.
    EXPECT_EQ(draw(app, 60).line_text(4), framed("HOD Breaks:  2 symbols  ·  Top: TLNR 1.2Mx  WESA 24x", 58));
}

TEST(SummaryViewTest, ShortPanelDrawsOnlyTheLinesThatFit) {
    model::App app = typical_market();
    tui::Buffer four = draw(app, panel_width, 4);
    EXPECT_EQ(four.lines(), (std::vector<std::string>{
                                top_border(panel_inner),
                                framed("● Connected  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31", panel_inner),
                                framed("Sectors:  Technology +2.4%  ·  Energy -1.9%  ·  Consumer Cyc +0.7%", panel_inner),
                                bottom_border(panel_inner),
                            }));
    tui::Buffer two = draw(app, panel_width, 2);
    EXPECT_EQ(two.lines(), (std::vector<std::string>{top_border(panel_inner), bottom_border(panel_inner)}));

    // An empty rectangle draws nothing.
    tui::Buffer frame = tui::Buffer::empty(tui::Rect{0, 0, 10, 3});
    render_summary(app, tui::Rect{2, 1, 0, 0}, frame);
    EXPECT_EQ(frame, tui::Buffer::empty(tui::Rect{0, 0, 10, 3}));
}

}  // namespace

}  // namespace tv::view
