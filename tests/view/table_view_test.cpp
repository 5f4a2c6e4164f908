#include "view/table_view.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/buffer_testing.hpp"
#include "tui/width.hpp"

namespace {

constexpr Color stripe = Color::rgb(20, 20, 28);
constexpr std::uint16_t all_tab = 7;  // lists every row, by symbol

const std::string tab_captions = "[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]";
const std::string key_help = "1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  ";
const std::string header_text =
    " Sym     Last     Chg%     Vol      RVol    Gap%     HOD      HOD#    $Vol     VPM   ";

StyledRun run(std::string text, Color fg = {}, Color bg = {}, std::uint16_t attrs = NoAttr) {
    return StyledRun{std::move(text), fg, bg, attrs};
}

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// One row of a box `inner` cells wide: the text between the side borders, padded.
std::string framed(const std::string& text, std::size_t inner) {
    return "│" + text + std::string(inner - text_width(text), ' ') + "│";
}

SymbolRow symbol(std::string sym, double last) {
    SymbolRow row;
    row.sym = std::move(sym);
    row.last = last;
    row.hod = last;
    return row;
}

// Three rows with every kind of cell: values of both signs, thresholds, ties,
// absent optionals, a zero high of the day and a zero new-high count.
std::vector<SymbolRow> three_rows() {
    SymbolRow aapl = symbol("AAPL", 189.5);
    aapl.chg = 1.25;
    aapl.vol = 12345678;
    aapl.rvol = 2.0;
    aapl.gap = -0.5;
    aapl.hod = 190.25;
    aapl.hodc = 3;
    aapl.dvol = 250e6;
    aapl.vpm = 45000;
    SymbolRow bac = symbol("BAC", 0.5);
    bac.chg = -2.0;
    bac.vol = 999;
    bac.rvol = 1.99;
    bac.gap = 0.0;
    bac.hod = 0.75;
    bac.dvol = 999.5;
    bac.vpm = 12;
    SymbolRow csco = symbol("CSCO", 51);
    csco.vol = 1500;
    csco.hod = 0;
    csco.dvol = 1500;
    return {aapl, bac, csco};
}

const std::string aapl_line = " AAPL     189.50    +1.2%    12.3M    2.0x    -0.5%   190.25       3  $250.0M     45K";
// RVol 1.99 reads 2.0x too, but stays below the highlight threshold.
const std::string bac_line = " BAC      0.5000    -2.0%      999    2.0x    +0.0%   0.7500       0    $1000      12";
const std::string csco_line = " CSCO      51.00        -       2K       -        -        -       0      $2K       0";

App app_with(std::vector<SymbolRow> rows, std::uint64_t tab = all_tab) {
    App app = App::create(50);
    apply_snapshot(app, std::move(rows));
    app.tab = tab;
    return app;
}

// The table drawn into a frame whose top rows belong to someone else, so every
// row is addressed in frame coordinates.
struct Drawn {
    Buffer frame;
    std::uint16_t top = 0;

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (std::uint16_t y = top; y < frame.area().bottom(); ++y) out.push_back(frame.line_text(y));
        return out;
    }
    std::vector<StyledRun> runs(std::uint16_t row) const { return style_runs(frame, static_cast<std::uint16_t>(top + row)); }
    std::vector<StyledRun> styled(std::uint16_t row) const {
        return styled_runs(frame, static_cast<std::uint16_t>(top + row));
    }
};

Drawn draw(const App& app, std::uint16_t width, std::uint16_t height) {
    constexpr std::uint16_t top = 3;
    Drawn drawn{Buffer::empty(Rect{0, 0, width, static_cast<std::uint16_t>(top + height)}), top};
    render_table(app, Rect{0, top, width, height}, drawn.frame);
    for (std::uint16_t y = 0; y < top; ++y) {
        EXPECT_EQ(drawn.frame.line_text(y), std::string(width, ' ')) << "drawn outside the region, row " << y;
    }
    return drawn;
}

// 87 cells inside: the 85 of the columns and two to spare.
constexpr std::uint16_t wide = 89;
constexpr std::size_t wide_inner = wide - 2;

TEST(TableViewTest, EmptyListShowsTheHeaderAndZeroOfZero) {
    Drawn drawn = draw(app_with({}, 0), wide, 8);
    EXPECT_EQ(drawn.lines(), (std::vector<std::string>{
                                 "┌" + repeat("─", wide_inner) + "┐",
                                 framed(tab_captions, wide_inner),
                                 framed("", wide_inner),
                                 framed(header_text, wide_inner),
                                 framed("", wide_inner),
                                 framed("", wide_inner),
                                 framed(key_help + "0/0", wide_inner),
                                 "└" + repeat("─", wide_inner) + "┘",
                             }));

    std::vector<StyledRun> tab_bar{run("│"), run("[1:Volume]", colors::Black, colors::White, Bold)};
    for (const char* label : {"[2:Gainers]", "[3:Losers]", "[4:Gaps]", "[5:Active]", "[6:HOD]", "[7:Vol/Min]", "[8:All]"}) {
        tab_bar.push_back(run(" "));
        tab_bar.push_back(run(label, colors::DarkGray));
    }
    tab_bar.push_back(run(std::string(wide_inner - tab_captions.size(), ' ') + "│"));
    EXPECT_EQ(drawn.runs(1), tab_bar);
    // The header style covers the whole width of the region, gaps included.
    EXPECT_EQ(drawn.runs(3), (std::vector<StyledRun>{run("│"), run(header_text + "  ", colors::White, {}, Bold | Underlined),
                                                     run("│")}));
    EXPECT_EQ(drawn.styled(6), (std::vector<StyledRun>{
                                   run("1-8", colors::Yellow),
                                   run("↑↓jk", colors::Yellow),
                                   run("PgUp/PgDn", colors::Yellow),
                                   run("/", colors::Yellow),
                                   run("Esc", colors::Yellow),
                                   run("q", colors::Yellow),
                                   run("0/0", colors::DarkGray),
                               }));
}

// The window's rows as the table shows them: even positions on the default
// background, odd ones striped across the whole line.
std::vector<StyledRun> aapl_runs() {
    return {run(" AAPL  ", colors::White, {}, Bold), run("   +1.2%", colors::Green), run("   2.0x", colors::Cyan),
            run("   -0.5%", colors::Red), run("      3", colors::Yellow)};
}
std::vector<StyledRun> bac_striped_runs() {
    return {
        run("│"),
        run(" BAC   ", colors::White, stripe, Bold),
        run("   0.5000 ", {}, stripe),
        run("   -2.0%", colors::Red, stripe),
        run("      999 ", {}, stripe),
        run("   2.0x", colors::White, stripe),
        run(" ", {}, stripe),
        run("   +0.0%", colors::White, stripe),
        run("   0.7500 ", {}, stripe),
        run("      0", colors::DarkGray, stripe),
        run("    $1000      12  ", {}, stripe),
        run("│"),
    };
}
std::vector<StyledRun> csco_runs(Color bg = {}) {
    // Absent values and a zero count read as a dim "-" or "0"; a zero high of
    // the day is a plain "-".
    return {run(" CSCO  ", colors::White, bg, Bold), run("       -", colors::DarkGray, bg),
            run("      -", colors::DarkGray, bg), run("       -", colors::DarkGray, bg),
            run("      0", colors::DarkGray, bg)};
}

TEST(TableViewTest, ThreeRowsInATallRegionAreStripedByPosition) {
    // Table region of 10 rows: the header and nine row slots.
    Drawn drawn = draw(app_with(three_rows()), wide, 15);
    std::vector<std::string> expected{
        "┌" + repeat("─", wide_inner) + "┐",
        framed(tab_captions, wide_inner),
        framed("", wide_inner),
        framed(header_text, wide_inner),
        framed(aapl_line, wide_inner),
        framed(bac_line, wide_inner),
        framed(csco_line, wide_inner),
    };
    for (int i = 0; i < 6; ++i) expected.push_back(framed("", wide_inner));
    expected.push_back(framed(key_help + "1/3", wide_inner));
    expected.push_back("└" + repeat("─", wide_inner) + "┘");
    EXPECT_EQ(drawn.lines(), expected);

    EXPECT_EQ(drawn.styled(4), aapl_runs());
    EXPECT_EQ(drawn.runs(5), bac_striped_runs());
    EXPECT_EQ(drawn.styled(6), csco_runs());
    // Empty slots below the list are not striped.
    EXPECT_EQ(drawn.runs(7), std::vector<StyledRun>{run(framed("", wide_inner))});
    EXPECT_EQ(drawn.styled(13).back(), run("1/3", colors::DarkGray));
}

TEST(TableViewTest, WindowStartsAtTheScrollOffsetAndStopsAtTheLastRow) {
    struct Case {
        std::uint64_t scroll;
        std::vector<std::string> rows;  // the four row slots under the header
        std::string position;
    };
    const std::vector<Case> cases = {
        {1, {bac_line, csco_line, "", ""}, "2/3"},
        {2, {csco_line, "", "", ""}, "3/3"},
        // The list shrank after scrolling: the last row is shown first.
        {10, {csco_line, "", "", ""}, "3/3"},
        {std::uint64_t(-1), {csco_line, "", "", ""}, "3/3"},
    };
    for (const Case& c : cases) {
        App app = app_with(three_rows());
        app.scroll = c.scroll;
        Drawn drawn = draw(app, wide, 10);
        std::vector<std::string> lines = drawn.lines();
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(lines[4 + i], framed(c.rows[i], wide_inner)) << "scroll " << c.scroll << ", slot " << i;
        }
        EXPECT_EQ(lines[8], framed(key_help + c.position, wide_inner)) << "scroll " << c.scroll;
    }

    // Stripes follow the window: the first row drawn is never striped.
    App app = app_with(three_rows());
    app.scroll = 1;
    Drawn drawn = draw(app, wide, 10);
    EXPECT_EQ(drawn.runs(4)[1], run(" BAC   ", colors::White, {}, Bold));
    std::vector<StyledRun> csco = drawn.runs(5);
    ASSERT_GE(csco.size(), 2u);
    EXPECT_EQ(csco[1], run(" CSCO  ", colors::White, stripe, Bold));
    EXPECT_EQ(csco.back(), run("│"));
    EXPECT_EQ(csco[csco.size() - 2].bg, stripe);
}

TEST(TableViewTest, TabBarEndsWithTheSearchBeingTypedOrKept) {
    struct Case {
        bool search_mode;
        std::string search;
        std::string tail;
        Color color;
    };
    const std::vector<Case> cases = {
        {true, "", "Search: _", colors::Yellow},
        {true, "ap", "Search: ap_", colors::Yellow},
        {false, "ap", "Filter: ap", colors::Cyan},
    };
    for (const Case& c : cases) {
        App app = app_with({}, 0);
        app.search_mode = c.search_mode;
        app.search = c.search;
        Drawn drawn = draw(app, 100, 8);
        EXPECT_EQ(drawn.lines()[1], framed(tab_captions + "  " + c.tail, 98)) << c.tail;
        std::vector<StyledRun> runs = drawn.runs(1);
        ASSERT_GE(runs.size(), 4u);
        EXPECT_EQ(runs[runs.size() - 3], run("  "));
        EXPECT_EQ(runs[runs.size() - 2], run(c.tail, c.color));
    }

    // After Esc: nothing follows the captions.
    Drawn drawn = draw(app_with({}, 0), 100, 8);
    EXPECT_EQ(drawn.lines()[1], framed(tab_captions, 98));

    // What does not fit is cut at the box's edge.
    App typing = app_with({}, 0);
    typing.search_mode = true;
    typing.search = "ap";
    EXPECT_EQ(draw(typing, wide, 8).lines()[1], "│" + (tab_captions + "  Search: ap_").substr(0, wide_inner) + "│");
}

TEST(TableViewTest, CellsPadByDisplayWidthAndCutAtTheColumnEdge) {
    std::vector<SymbolRow> rows{symbol("ABCDEFGH", 12345678.9), symbol("株", 1), symbol("株式会社", 1)};
    Drawn drawn = draw(app_with(std::move(rows)), wide, 10);
    const std::string rest = "     1.00        -        0       -        -     1.00       0       $0       0";
    std::vector<std::string> lines = drawn.lines();
    EXPECT_EQ(lines[4],
              framed(" ABCDEF  1234567        -        0       -        -  1234567       0       $0       0", wide_inner));
    EXPECT_EQ(lines[5], framed(" 株    " + rest, wide_inner));
    // The fourth wide character would cross the column edge, so it is left out.
    EXPECT_EQ(lines[6], framed(" 株式会" + rest, wide_inner));
}

TEST(TableViewTest, SmallInsideShowsOnlyTheBoxOrOnlyTheHeader) {
    // Three rows inside: too small for anything but the border.
    Drawn box = draw(app_with(three_rows()), wide, 5);
    EXPECT_EQ(box.lines(), (std::vector<std::string>{
                               "┌" + repeat("─", wide_inner) + "┐",
                               framed("", wide_inner),
                               framed("", wide_inner),
                               framed("", wide_inner),
                               "└" + repeat("─", wide_inner) + "┘",
                           }));

    // Four rows inside: the table region is the header alone, the position
    // still counts the list.
    Drawn header_only = draw(app_with(three_rows()), wide, 6);
    EXPECT_EQ(header_only.lines(), (std::vector<std::string>{
                                       "┌" + repeat("─", wide_inner) + "┐",
                                       framed(tab_captions, wide_inner),
                                       framed("", wide_inner),
                                       framed(header_text, wide_inner),
                                       framed(key_help + "1/3", wide_inner),
                                       "└" + repeat("─", wide_inner) + "┘",
                                   }));
}

TEST(TableViewTest, NarrowRegionKeepsTheColumnsThatFitWhole) {
    // 38 cells inside: Sym, Last, Chg% and Vol fit (34 cells); RVol would be cut.
    Drawn drawn = draw(app_with(three_rows()), 40, 10);
    EXPECT_EQ(drawn.lines(), (std::vector<std::string>{
                                 "┌" + repeat("─", 38) + "┐",
                                 "│" + tab_captions.substr(0, 38) + "│",
                                 framed("", 38),
                                 framed(header_text.substr(0, 34), 38),
                                 framed(aapl_line.substr(0, 34), 38),
                                 framed(bac_line.substr(0, 34), 38),
                                 framed(csco_line.substr(0, 34), 38),
                                 framed("", 38),
                                 "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page │",
                                 "└" + repeat("─", 38) + "┘",
                             }));
    // Header and stripes still span the whole region.
    EXPECT_EQ(drawn.runs(3), (std::vector<StyledRun>{run("│"), run(header_text.substr(0, 34) + "    ", colors::White, {},
                                                                    Bold | Underlined),
                                                     run("│")}));
    std::vector<StyledRun> striped = drawn.runs(5);
    ASSERT_GE(striped.size(), 2u);
    EXPECT_EQ(striped[striped.size() - 2], run("      999    ", {}, stripe));

    // Narrower than the symbol column: the symbol is cut, nothing else shows.
    Drawn tiny = draw(app_with(three_rows()), 6, 8);
    EXPECT_EQ(tiny.lines(), (std::vector<std::string>{"┌────┐", "│[1:V│", "│    │", "│ Sym│", "│ AAP│", "│ BAC│",
                                                      "│1-8:│", "└────┘"}));
}

}  // namespace
