#include "view/table_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/buffer_testing.hpp"
#include "tui/width.hpp"

namespace tv::view {

namespace {

constexpr tui::Color stripe = tui::Color::rgb(20, 20, 28);
constexpr std::uint16_t all_tab = 7;  // lists every row, by symbol

const std::string tab_captions = "[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]";
const std::string key_help = "1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  ";
const std::string header_text =
    " Sym     Last     Chg%     Vol      RVol    Gap%     HOD      HOD#    $Vol     VPM   ";

test_support::StyledRun run(std::string text, tui::Color fg = {}, tui::Color bg = {}, std::uint16_t attrs = tui::NoAttr) {
    return test_support::StyledRun{std::move(text), fg, bg, attrs};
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

model::SymbolRow symbol(std::string sym, double last) {
    model::SymbolRow row;
    row.sym = std::move(sym);
    row.last = last;
    row.hod = last;
    return row;
}

// Three rows with every kind of cell: values of both signs, thresholds, ties,
// absent optionals, a zero high of the day and a zero new-high count.
std::vector<model::SymbolRow> three_rows() {
    model::SymbolRow aapl = symbol("AAPL", 189.5);
    aapl.chg = 1.25;
    aapl.vol = 12345678;
    aapl.rvol = 2.0;
    aapl.gap = -0.5;
    aapl.hod = 190.25;
    aapl.hodc = 3;
    aapl.dvol = 250e6;
    aapl.vpm = 45000;
    model::SymbolRow bac = symbol("BAC", 0.5);
    bac.chg = -2.0;
    bac.vol = 999;
    bac.rvol = 1.99;
    bac.gap = 0.0;
    bac.hod = 0.75;
    bac.dvol = 999.5;
    bac.vpm = 12;
    model::SymbolRow csco = symbol("CSCO", 51);
    csco.vol = 1500;
    csco.hod = 0;
    csco.dvol = 1500;
    return {aapl, bac, csco};
}

const std::string aapl_line = " AAPL     189.50    +1.2%    12.3M    2.0x    -0.5%   190.25       3  $250.0M     45K";
// RVol 1.99 reads 2.0x too, but stays below the highlight threshold.
const std::string bac_line = " BAC      0.5000    -2.0%      999    2.0x    +0.0%   0.7500       0    $1000      12";
const std::string csco_line = " CSCO      51.00        -       2K       -        -        -       0      $2K       0";

model::App app_with(std::vector<model::SymbolRow> rows, std::uint64_t tab = all_tab) {
    model::App app = model::App::create(50);
    model::apply_snapshot(app, std::move(rows));
    app.tab = tab;
    return app;
}

// The table drawn into a frame whose top rows belong to someone else, so every
// row is addressed in frame coordinates.
struct Drawn {
    tui::Buffer frame;
    std::uint16_t top = 0;

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (std::uint16_t y = top; y < frame.area().bottom(); ++y) out.push_back(frame.line_text(y));
        return out;
    }
    std::vector<test_support::StyledRun> runs(std::uint16_t row) const { return test_support::style_runs(frame, static_cast<std::uint16_t>(top + row)); }
    std::vector<test_support::StyledRun> styled(std::uint16_t row) const {
        return test_support::styled_runs(frame, static_cast<std::uint16_t>(top + row));
    }
};

Drawn draw(const model::App& app, std::uint16_t width, std::uint16_t height) {
    constexpr std::uint16_t top = 3;
    Drawn drawn{tui::Buffer::empty(tui::Rect{0, 0, width, static_cast<std::uint16_t>(top + height)}), top};
    render_table(app, tui::Rect{0, top, width, height}, drawn.frame);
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

    std::vector<test_support::StyledRun> tab_bar{run("│"), run("[1:Volume]", tui::colors::Black, tui::colors::White, tui::Bold)};
    for (const char* label : {"[2:Gainers]", "[3:Losers]", "[4:Gaps]", "[5:Active]", "[6:HOD]", "[7:Vol/Min]", "[8:All]"}) {
        tab_bar.push_back(run(" "));
        tab_bar.push_back(run(label, tui::colors::DarkGray));
    }
    tab_bar.push_back(run(std::string(wide_inner - tab_captions.size(), ' ') + "│"));
    EXPECT_EQ(drawn.runs(1), tab_bar);
    // The header style covers the whole width of the region, gaps included.
    EXPECT_EQ(drawn.runs(3), (std::vector<test_support::StyledRun>{run("│"), run(header_text + "  ", tui::colors::White, {}, tui::Bold | tui::Underlined),
                                                     run("│")}));
    EXPECT_EQ(drawn.styled(6), (std::vector<test_support::StyledRun>{
                                   run("1-8", tui::colors::Yellow),
                                   run("↑↓jk", tui::colors::Yellow),
                                   run("PgUp/PgDn", tui::colors::Yellow),
                                   run("/", tui::colors::Yellow),
                                   run("Esc", tui::colors::Yellow),
                                   run("q", tui::colors::Yellow),
                                   run("0/0", tui::colors::DarkGray),
                               }));
}

// The window's rows as the table shows them: even positions on the default
// background, odd ones striped across the whole line.
std::vector<test_support::StyledRun> aapl_runs() {
    return {run(" AAPL  ", tui::colors::White, {}, tui::Bold), run("   +1.2%", tui::colors::Green), run("   2.0x", tui::colors::Cyan),
            run("   -0.5%", tui::colors::Red), run("      3", tui::colors::Yellow)};
}
std::vector<test_support::StyledRun> bac_striped_runs() {
    return {
        run("│"),
        run(" BAC   ", tui::colors::White, stripe, tui::Bold),
        run("   0.5000 ", {}, stripe),
        run("   -2.0%", tui::colors::Red, stripe),
        run("      999 ", {}, stripe),
        run("   2.0x", tui::colors::White, stripe),
        run(" ", {}, stripe),
        run("   +0.0%", tui::colors::White, stripe),
        run("   0.7500 ", {}, stripe),
        run("      0", tui::colors::DarkGray, stripe),
        run("    $1000      12  ", {}, stripe),
        run("│"),
    };
}
std::vector<test_support::StyledRun> csco_runs(tui::Color bg = {}) {
    // Absent values and a zero count read as a dim "-" or "0"; a zero high of
    // the day is a plain "-".
    return {run(" CSCO  ", tui::colors::White, bg, tui::Bold), run("       -", tui::colors::DarkGray, bg),
            run("      -", tui::colors::DarkGray, bg), run("       -", tui::colors::DarkGray, bg),
            run("      0", tui::colors::DarkGray, bg)};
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
    EXPECT_EQ(drawn.runs(7), std::vector<test_support::StyledRun>{run(framed("", wide_inner))});
    EXPECT_EQ(drawn.styled(13).back(), run("1/3", tui::colors::DarkGray));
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
        model::App app = app_with(three_rows());
        app.scroll = c.scroll;
        Drawn drawn = draw(app, wide, 10);
        std::vector<std::string> lines = drawn.lines();
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(lines[4 + i], framed(c.rows[i], wide_inner)) << "scroll " << c.scroll << ", slot " << i;
        }
        EXPECT_EQ(lines[8], framed(key_help + c.position, wide_inner)) << "scroll " << c.scroll;
    }

    // Stripes follow the window: the first row drawn is never striped.
    model::App app = app_with(three_rows());
    app.scroll = 1;
    Drawn drawn = draw(app, wide, 10);
    EXPECT_EQ(drawn.runs(4)[1], run(" BAC   ", tui::colors::White, {}, tui::Bold));
    std::vector<test_support::StyledRun> csco = drawn.runs(5);
    ASSERT_GE(csco.size(), 2u);
    EXPECT_EQ(csco[1], run(" CSCO  ", tui::colors::White, stripe, tui::Bold));
    EXPECT_EQ(csco.back(), run("│"));
    EXPECT_EQ(csco[csco.size() - 2].bg, stripe);
}

TEST(TableViewTest, TabBarEndsWithTheSearchBeingTypedOrKept) {
    struct Case {
        bool search_mode;
        std::string search;
        std::string tail;
        tui::Color color;
    };
    const std::vector<Case> cases = {
        {true, "", "Search: _", tui::colors::Yellow},
        {true, "ap", "Search: ap_", tui::colors::Yellow},
        {false, "ap", "Filter: ap", tui::colors::Cyan},
    };
    for (const Case& c : cases) {
        model::App app = app_with({}, 0);
        app.search_mode = c.search_mode;
        app.search = c.search;
        Drawn drawn = draw(app, 100, 8);
        EXPECT_EQ(drawn.lines()[1], framed(tab_captions + "  " + c.tail, 98)) << c.tail;
        std::vector<test_support::StyledRun> runs = drawn.runs(1);
        ASSERT_GE(runs.size(), 4u);
        EXPECT_EQ(runs[runs.size() - 3], run("  "));
        EXPECT_EQ(runs[runs.size() - 2], run(c.tail, c.color));
    }

    // After Esc: nothing follows the captions.
    Drawn drawn = draw(app_with({}, 0), 100, 8);
    EXPECT_EQ(drawn.lines()[1], framed(tab_captions, 98));

}

// The search indicator is never cut: the captions give way to it, and a query
// too long for the room shows its end, where the typing happens.
TEST(TableViewTest, TabBarCaptionsGiveWayToTheSearch) {
    const std::string long_query = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters
    std::string longest;
    for (int i = 0; i < 4; ++i) longest += long_query;  // 120 characters
    struct Case {
        std::uint16_t width;
        bool search_mode;
        std::string search;
        std::string line;  // the tab bar between the side borders
    };
    const std::vector<Case> cases = {
        // 78 columns inside: the 81 of the captions never fit beside a search.
        {80, true, "", "[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vo  Search: _"},
        {80, true, "AP", "[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:  Search: AP_"},
        {80, false, "AP", "[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:V  Filter: AP"},
        // Everything fits: drawn as it always was, padded to the border.
        {100, true, "AP", tab_captions + "  Search: AP_    "},
        {96, true, "AP", tab_captions + "  Search: AP_"},
        {95, true, "AP", tab_captions.substr(0, 80) + "  Search: AP_"},
        {100, true, long_query, tab_captions.substr(0, 57) + "  Search: " + long_query + "_"},
        {100, false, long_query, tab_captions.substr(0, 58) + "  Filter: " + long_query},
        // No room for any caption: the indicator starts the line.
        {100, true, longest, "Search: " + longest.substr(longest.size() - 89) + "_"},
        {100, false, longest, "Filter: " + longest.substr(longest.size() - 90)},
        {12, true, "AP", "Search: P_"},
        {13, true, "AP", "Search: AP_"},
        {15, true, "AP", "Search: AP_  "},
        {16, true, "AP", "[  Search: AP_"},
        // The end of a query of wide characters, by display columns.
        {14, true, "株式会社", "Search: 社_ "},
        {15, true, "株式会社", "Search: 会社_"},
        // Narrower than the indicator itself: as much of it as fits.
        {6, true, "AP", "Sear"},
        {3, true, "", "S"},
    };
    for (const Case& c : cases) {
        model::App app = app_with({}, 0);
        app.search_mode = c.search_mode;
        app.search = c.search;
        Drawn drawn = draw(app, c.width, 8);
        EXPECT_EQ(drawn.lines()[1], "│" + c.line + "│") << c.width << " columns, search " << c.search;
    }

    // The cut captions keep their styles; the indicator keeps its own.
    model::App app = app_with({}, 0);
    app.search_mode = true;
    app.search = "AP";
    std::vector<test_support::StyledRun> runs = draw(app, 80, 8).runs(1);
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(runs[runs.size() - 4], run("[7:", tui::colors::DarkGray));
    EXPECT_EQ(runs[runs.size() - 3], run("  "));
    EXPECT_EQ(runs[runs.size() - 2], run("Search: AP_", tui::colors::Yellow));
    EXPECT_EQ(runs.back(), run("│"));
}

TEST(TableViewTest, CellsPadByDisplayWidthAndCutAtTheColumnEdge) {
    std::vector<model::SymbolRow> rows{symbol("ABCDEFGH", 12345678.9), symbol("株", 1), symbol("株式会社", 1)};
    Drawn drawn = draw(app_with(std::move(rows)), wide, 10);
    const std::string rest = "     1.00        -        0       -        -     1.00       0       $0       0";
    std::vector<std::string> lines = drawn.lines();
    EXPECT_EQ(lines[4],
              framed(" ABCDEF  1.235e7        -        0       -        -  1.235e7       0       $0       0", wide_inner));
    EXPECT_EQ(lines[5], framed(" 株    " + rest, wide_inner));
    // The fourth wide character would cross the column edge, so it is left out.
    EXPECT_EQ(lines[6], framed(" 株式会" + rest, wide_inner));
}

// A cell read back as a user reads it: the number times its unit, and how far
// the true value may lie from it given the last digit shown.
struct ReadBack {
    double value = 0;
    double tolerance = 0;
};

// Figure columns of the table: where each starts inside the box, its width,
// and the text around the number that it must show.
struct FigureColumn {
    const char* name;
    std::size_t x;
    std::size_t width;
    std::string_view prefix;  // "$", or empty
    std::string_view suffix;  // "%" or "x", or empty
    bool units;               // may end in K, M or B
};

std::optional<ReadBack> read_back(std::string_view text, const FigureColumn& column) {
    if (!text.starts_with(column.prefix) || !text.ends_with(column.suffix)) return std::nullopt;
    text.remove_prefix(column.prefix.size());
    text.remove_suffix(column.suffix.size());
    double scale = 1;
    if (column.units && !text.empty()) {
        const char unit = text.back();
        scale = unit == 'K' ? 1e3 : unit == 'M' ? 1e6 : unit == 'B' ? 1e9 : 1;
        if (scale != 1) text.remove_suffix(1);
    }
    const std::string number(text);
    if (number.empty()) return std::nullopt;
    char* end = nullptr;
    const double shown = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size()) return std::nullopt;
    const std::size_t e = number.find('e');
    const std::string mantissa = number.substr(0, e);
    const int exponent = e == std::string::npos ? 0 : std::atoi(number.c_str() + e + 1);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    return ReadBack{shown * scale, 0.5 * std::pow(10.0, exponent - decimals) * scale};
}

// Realistic extremes and every point where a text changes form, each with its
// neighbours, in the column that shows it.
TEST(TableViewTest, EveryFigureReadsBackAsItsValue) {
    enum Column { Last, Chg, Vol, RVol, Gap, Hod, HodCount, DVol, Vpm };
    const std::vector<FigureColumn> columns = {
        {"Last", 8, 8, "", "", false},  {"Chg%", 17, 8, "", "%", false}, {"Vol", 26, 8, "", "", true},
        {"RVol", 35, 7, "", "x", false}, {"Gap%", 43, 8, "", "%", false}, {"HOD", 52, 8, "", "", false},
        {"HOD#", 61, 7, "", "", true},  {"$Vol", 69, 8, "$", "", true},  {"VPM", 78, 7, "", "", true},
    };
    struct Case {
        Column column;
        double value;
    };
    const std::vector<Case> cases = {
        {Last, 0.0001}, {Last, 0.99999}, {Last, 1},          {Last, 9999.99},    {Last, 9999.994},
        {Last, 9999.995}, {Last, 12345.67}, {Last, 99999.949}, {Last, 99999.95},  {Last, 99999.951},
        {Last, 712345.67}, {Last, 9999999.49}, {Last, 9999999.5}, {Last, 1e9},    {Last, 1e300},
        {Hod, -3.5},      {Hod, -12.3456}, {Hod, -999999.49},  {Hod, -999999.5},   {Hod, 1234567.891},
        {Chg, -0.04},     {Chg, 999.94},   {Chg, 999.95},     {Chg, 1534.92},     {Chg, -999.94},
        {Chg, -999.95},   {Chg, -1534.92}, {Chg, 99999.49},   {Chg, 99999.5},     {Gap, -99999.5},
        {Gap, 123456.78}, {Gap, -1e300},
        {RVol, 999.94},   {RVol, 999.95},  {RVol, 2043.7},    {RVol, -99.94},     {RVol, -99.95},
        {RVol, 99999.49}, {RVol, 99999.5}, {RVol, -9999.5},
        {Vol, 999},       {Vol, 1000},     {Vol, 999999},     {Vol, 1000000},     {Vol, 999949999},
        {Vol, 999950000}, {Vol, 1000000001}, {Vol, 35030400000}, {Vol, 999949999999}, {Vol, 999950000000},
        {Vol, 99999499999999}, {Vol, 99999500000000}, {Vol, 9.2e18}, {Vol, -99999}, {Vol, -100000},
        {Vpm, 999999},    {Vpm, 999949999}, {Vpm, 999950000}, {Vpm, 1000000001}, {Vpm, 999950000000},
        {Vpm, -9.2e18},
        {DVol, 999.5},    {DVol, 999999.9}, {DVol, 999949999}, {DVol, 999950000}, {DVol, 1283400000},
        {DVol, 35030400000}, {DVol, 999949999999}, {DVol, 999950000000}, {DVol, 99999500000000},
        {DVol, -5000},    {DVol, -999999}, {DVol, 1e300},
        {HodCount, 999999}, {HodCount, 1000000}, {HodCount, std::numeric_limits<std::uint32_t>::max()},
    };

    std::vector<model::SymbolRow> rows;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        char sym[8];
        std::snprintf(sym, sizeof sym, "R%03zu", i);  // listed in case order
        model::SymbolRow row = symbol(sym, 10);
        const double v = cases[i].value;
        switch (cases[i].column) {
            case Last: row.last = v; break;
            case Chg: row.chg = v; break;
            case Vol: row.vol = static_cast<std::int64_t>(v); break;
            case RVol: row.rvol = v; break;
            case Gap: row.gap = v; break;
            case Hod: row.hod = v; break;
            case HodCount: row.hodc = static_cast<std::uint32_t>(v); break;
            case DVol: row.dvol = v; break;
            case Vpm: row.vpm = static_cast<std::int64_t>(v); break;
        }
        rows.push_back(std::move(row));
    }
    model::App app = model::App::create(cases.size());
    model::apply_snapshot(app, std::move(rows));
    app.tab = all_tab;
    Drawn drawn = draw(app, wide, static_cast<std::uint16_t>(cases.size() + 6));
    const std::vector<std::string> lines = drawn.lines();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const FigureColumn& column = columns[cases[i].column];
        const double value = cases[i].value;
        // Every cell here is ASCII; skip the left border's three bytes.
        const std::string cell = lines[4 + i].substr(3 + column.x, column.width);
        char shown_value[32];
        std::snprintf(shown_value, sizeof shown_value, "%.17g", value);
        SCOPED_TRACE(std::string(column.name) + " " + shown_value + ": \"" + cell + "\"");
        // One space, then the text right-aligned: a text that filled the
        // column would have been cut at its edge.
        EXPECT_EQ(cell.front(), ' ');
        std::optional<ReadBack> read = read_back(cell.substr(cell.find_first_not_of(' ')), column);
        if (!read) {
            ADD_FAILURE() << "not a number with its unit";
            continue;
        }
        // A few units in the last place of slack for the binary arithmetic.
        const double slack = 4 * std::numeric_limits<double>::epsilon() * std::abs(value);
        EXPECT_LE(std::abs(read->value - value), read->tolerance + slack) << "read back as " << read->value;
    }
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
    EXPECT_EQ(drawn.runs(3), (std::vector<test_support::StyledRun>{run("│"), run(header_text.substr(0, 34) + "    ", tui::colors::White, {},
                                                                    tui::Bold | tui::Underlined),
                                                     run("│")}));
    std::vector<test_support::StyledRun> striped = drawn.runs(5);
    ASSERT_GE(striped.size(), 2u);
    EXPECT_EQ(striped[striped.size() - 2], run("      999    ", {}, stripe));

    // Narrower than the symbol column: the symbol is cut, nothing else shows.
    Drawn tiny = draw(app_with(three_rows()), 6, 8);
    EXPECT_EQ(tiny.lines(), (std::vector<std::string>{"┌────┐", "│[1:V│", "│    │", "│ Sym│", "│ AAP│", "│ BAC│",
                                                      "│1-8:│", "└────┘"}));
}

}  // namespace

}  // namespace tv::view
