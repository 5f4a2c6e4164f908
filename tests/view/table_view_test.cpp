#include "view/table_view.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/app.hpp"
#include "support/buffer_testing.hpp"
#include "table_testing.hpp"
#include "view/summary_figures.hpp"

namespace tv::view {

namespace {

// 85 cells inside a box this wide: the columns' own, none to spare.
constexpr std::uint16_t exact = 87;

TEST(TableViewTest, EmptyListShowsTheHeaderAndZeroOfZero) {
    Drawn drawn = draw(app_with({}, 0), wide, 8);
    EXPECT_TRUE(test_support::shows_lines(
        drawn.lines(), {
                           "┌───────────────────────────────────────────────────────────────────────────────────────┐",
                           "│[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]      │",
                           "│                                                                                       │",
                           "│ Sym     Last     Chg%     Vol      RVol    Gap%     HOD      HOD#    $Vol     VPM     │",
                           "│                                                                                       │",
                           "│                                                                                       │",
                           "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  0/0                │",
                           "└───────────────────────────────────────────────────────────────────────────────────────┘",
                       }));
    EXPECT_TRUE(
        drawn.row_styled(1, {
                                " TTTTTTTTTT ddddddddddd dddddddddd dddddddd dddddddddd ddddddd ddddddddddd ddddddd",
                            }));
    // The header style covers the whole width of the region, gaps included.
    EXPECT_TRUE(drawn.row_styled(
        3, {
               " HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH",
           }));
    EXPECT_TRUE(drawn.row_styled(6, {
                                        " yyy       yyyy         yyyyyyyyy       y         yyy        y       ddd",
                                    }));
}

TEST(TableViewTest, ThreeRowsInATallRegionAreStripedByPosition) {
    // Table region of 10 rows: the header and nine row slots.
    Drawn drawn = draw(app_with(three_rows()), wide, 15);
    EXPECT_TRUE(test_support::shows_lines(
        drawn.lines(), {
                           "┌───────────────────────────────────────────────────────────────────────────────────────┐",
                           "│[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]      │",
                           "│                                                                                       │",
                           "│ Sym     Last     Chg%     Vol      RVol    Gap%     HOD      HOD#    $Vol     VPM     │",
                           "│ AAPL     189.50    +1.2%    12.3M    2.0x    -0.5%   190.25       3  $250.0M     45K  │",
                           "│ BAC      0.5000    -2.0%      999    2.0x    +0.0%   0.7500       0    $1000      12  │",
                           "│ CSCO      51.00        -       2K       -        -        -       0      $2K       0  │",
                           "│                                                                                       │",
                           "│                                                                                       │",
                           "│                                                                                       │",
                           "│                                                                                       │",
                           "│                                                                                       │",
                           "│                                                                                       │",
                           "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  1/3                │",
                           "└───────────────────────────────────────────────────────────────────────────────────────┘",
                       }));
    // Even positions on the default background, odd ones striped across the
    // whole line. Absent values and a zero count read as a dim "-" or "0"; a
    // zero high of the day is a plain "-". RVol 1.99 reads 2.0x too, but stays
    // below the highlight threshold.
    EXPECT_TRUE(drawn.row_styled(4, {
                                        " SSSSSSS          gggggggg          ccccccc rrrrrrrr          yyyyyyy",
                                    }));
    EXPECT_TRUE(drawn.row_styled(
        5, {
               " =======================================================================================",
               " SSSSSSS          rrrrrrrr          wwwwwww wwwwwwww          ddddddd",
           }));
    EXPECT_TRUE(drawn.row_styled(6, {
                                        " SSSSSSS          dddddddd          ddddddd dddddddd          ddddddd",
                                    }));
    // Empty slots below the list are not striped.
    EXPECT_TRUE(drawn.row_styled(7, {""}));
    EXPECT_TRUE(drawn.row_styled(13, {
                                         " yyy       yyyy         yyyyyyyyy       y         yyy        y       ddd",
                                     }));
}

TEST(TableViewTest, WindowStartsAtTheScrollOffsetAndStopsAtTheLastRow) {
    struct Case {
        std::uint64_t scroll;
        std::vector<std::string> lines;  // the four row slots under the header, and the key help
    };
    const std::vector<Case> cases = {
        {1,
         {
             "│ BAC      0.5000    -2.0%      999    2.0x    +0.0%   0.7500       0    $1000      12  │",
             "│ CSCO      51.00        -       2K       -        -        -       0      $2K       0  │",
             "│                                                                                       │",
             "│                                                                                       │",
             "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  2/3                │",
         }},
        {2,
         {
             "│ CSCO      51.00        -       2K       -        -        -       0      $2K       0  │",
             "│                                                                                       │",
             "│                                                                                       │",
             "│                                                                                       │",
             "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  3/3                │",
         }},
        // The list shrank after scrolling: the last row is shown first.
        {10,
         {
             "│ CSCO      51.00        -       2K       -        -        -       0      $2K       0  │",
             "│                                                                                       │",
             "│                                                                                       │",
             "│                                                                                       │",
             "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  3/3                │",
         }},
        {std::uint64_t(-1),
         {
             "│ CSCO      51.00        -       2K       -        -        -       0      $2K       0  │",
             "│                                                                                       │",
             "│                                                                                       │",
             "│                                                                                       │",
             "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  3/3                │",
         }},
    };
    for (const Case& c : cases) {
        model::App app = app_with(three_rows());
        app.view.scroll = c.scroll;
        EXPECT_TRUE(test_support::shows_lines(draw(app, wide, 10).lines(4, 9), c.lines)) << "scroll " << c.scroll;
    }

    // Stripes follow the window: the first row drawn is never striped.
    model::App app = app_with(three_rows());
    app.view.scroll = 1;
    Drawn drawn = draw(app, wide, 10);
    EXPECT_TRUE(drawn.row_styled(4, {
                                        " SSSSSSS          rrrrrrrr          wwwwwww wwwwwwww          ddddddd",
                                    }));
    EXPECT_TRUE(drawn.row_styled(
        5, {
               " =======================================================================================",
               " SSSSSSS          dddddddd          ddddddd dddddddd          ddddddd",
           }));
}

TEST(TableViewTest, CellsPadByDisplayWidthAndALongSymbolEndsInAnEllipsis) {
    std::vector<model::SymbolRow> rows{symbol("ABCDEFGH", 12345678.9), symbol("株", 1), symbol("株式会社", 1),
                                       symbol("株式会", 1)};
    Drawn drawn = draw(app_with(std::move(rows)), exact, 10);
    // With no width to spare, a symbol that does not fit its 6 cells shows what
    // fits before "…".
    EXPECT_TRUE(test_support::shows_lines(
        drawn.lines(4, 8),
        {
            "│ ABCDE…  1.235e7        -        0       -        -  1.235e7       0       $0       0│",
            "│ 株         1.00        -        0       -        -     1.00       0       $0       0│",
            "│ 株式会     1.00        -        0       -        -     1.00       0       $0       0│",
            "│ 株式…      1.00        -        0       -        -     1.00       0       $0       0│",
        }));
}

// Symbols that differ never look alike: a cut one ends in "…", and each
// invisible format character (a zero-width space, a right-to-left override, a
// byte-order mark) shows as "�" instead of reaching the terminal.
TEST(TableViewTest, LongAndInvisibleCharacterSymbolsNeverLookLikeOthers) {
    std::vector<model::SymbolRow> rows{symbol("AAPL", 190.5), symbol("AAPL\u200b", 12), symbol("BTC-USD", 64000),
                                       symbol("BTC-USDT", 1), symbol("\u202eLPAA", 3),  symbol("\ufeffMSFT", 4),
                                       symbol("BTCUSD", 5)};
    Drawn drawn = draw(app_with(std::move(rows)), exact, 14);
    EXPECT_TRUE(test_support::shows_lines(
        drawn.lines(4, 11),
        {
            "│ AAPL     190.50        -        0       -        -   190.50       0       $0       0│",
            "│ AAPL�     12.00        -        0       -        -    12.00       0       $0       0│",
            "│ BTC-U…  64000.0        -        0       -        -  64000.0       0       $0       0│",
            "│ BTC-U…     1.00        -        0       -        -     1.00       0       $0       0│",
            "│ BTCUSD     5.00        -        0       -        -     5.00       0       $0       0│",
            "│ �LPAA      3.00        -        0       -        -     3.00       0       $0       0│",
            "│ �MSFT      4.00        -        0       -        -     4.00       0       $0       0│",
        }));
    EXPECT_TRUE(drawn.row_styled(
        5, {
               " =====================================================================================",
               " SSSSSSS          dddddddd          ddddddd dddddddd          ddddddd",
           }));
}

// A table wider than its 85 cells lends the spare width to the symbol column,
// as far as the longest symbol the tab lists needs and up to 12 cells; the
// rows off the page count too, so that scrolling moves no column.
TEST(TableViewTest, SymbolColumnWidensIntoSpareWidthForTheLongestListedSymbol) {
    struct Case {
        const char* what;
        std::uint16_t width;  // the box's
        std::uint16_t height;
        std::string search;
        std::vector<model::SymbolRow> rows;
        std::vector<std::string> starts;  // of the data lines, up to the end of the Last column
    };
    const std::vector<model::SymbolRow> btc{symbol("AAPL", 190.5), symbol("BTC-USD", 64000), symbol("BTC-USDT", 1)};
    const Case cases[] = {
        {"no width to spare", exact, 9, "", btc, {"│ AAPL     190.50", "│ BTC-U…  64000.0", "│ BTC-U…     1.00"}},
        {"one cell to spare",
         exact + 1,
         9,
         "",
         btc,
         {"│ AAPL      190.50", "│ BTC-USD  64000.0", "│ BTC-US…     1.00"}},
        {"as much as the longest needs",
         122,
         9,
         "",
         btc,
         {"│ AAPL       190.50", "│ BTC-USD   64000.0", "│ BTC-USDT     1.00"}},
        {"the longest off the page", 122, 8, "", btc, {"│ AAPL       190.50", "│ BTC-USD   64000.0"}},
        {"the longest not matching the search", 122, 9, "AA", btc, {"│ AAPL     190.50"}},
        {"12 cells at most", 122, 9, "", {symbol("ABCDEFGHIJKLMNOPQRST", 1)}, {"│ ABCDEFGHIJK…     1.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model::App app = app_with(c.rows);
        app.view.search = c.search;
        const std::vector<std::string> lines = draw(app, c.width, c.height).lines(4, 4 + c.starts.size());
        ASSERT_EQ(lines.size(), c.starts.size());
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(c.starts[i])) << lines[i];
    }
}

TEST(TableViewTest, SmallInsideShowsOnlyTheBoxOrOnlyTheHeader) {
    // Three rows inside: too small for anything but the border.
    EXPECT_TRUE(test_support::shows_lines(
        draw(app_with(three_rows()), wide, 5).lines(),
        {
            "┌───────────────────────────────────────────────────────────────────────────────────────┐",
            "│                                                                                       │",
            "│                                                                                       │",
            "│                                                                                       │",
            "└───────────────────────────────────────────────────────────────────────────────────────┘",
        }));

    // Four rows inside: the table region is the header alone, the position
    // still counts the list.
    EXPECT_TRUE(test_support::shows_lines(
        draw(app_with(three_rows()), wide, 6).lines(),
        {
            "┌───────────────────────────────────────────────────────────────────────────────────────┐",
            "│[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]      │",
            "│                                                                                       │",
            "│ Sym     Last     Chg%     Vol      RVol    Gap%     HOD      HOD#    $Vol     VPM     │",
            "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  1/3                │",
            "└───────────────────────────────────────────────────────────────────────────────────────┘",
        }));
}

// Below 85 cells inside, the blank columns between neighbours go first, so
// that a classic 80-column terminal shows all ten columns; only then do
// columns drop from the right. From 85 cells the layout is as it always was.
TEST(TableViewTest, HeaderLineByTerminalWidth) {
    const std::string packed = " Sym    Last    Chg%    Vol     RVol   Gap%    HOD     HOD#   $Vol    VPM   ";
    const std::string spaced = " Sym     Last     Chg%     Vol      RVol    Gap%     HOD      HOD#    $Vol     VPM   ";
    struct Case {
        std::uint16_t width;  // of the terminal, and so of the table's box
        std::string header;   // inside the box, blanks to its right left out
    };
    const std::vector<Case> cases = {
        {60, " Sym    Last    Chg%    Vol     RVol   Gap%    HOD    "},
        {80, packed},
        {84, packed},
        {85, packed},
        {87, spaced},
        {120, spaced},
    };
    for (const Case& c : cases) {
        const std::string inside = c.header + std::string(c.width - 2u - c.header.size(), ' ');
        EXPECT_TRUE(
            test_support::shows_lines(draw(app_with(three_rows()), c.width, 8).lines(3, 4), {"│" + inside + "│"}))
            << c.width << " columns";
    }
}

TEST(TableViewTest, NarrowRegionKeepsTheColumnsThatFitWhole) {
    // 38 cells inside: without the blank columns between them, Sym, Last,
    // Chg%, Vol and RVol fit (38 cells); Gap% would be cut. The tab bar shows
    // the tabs' keys.
    Drawn drawn = draw(app_with(three_rows()), 40, 10);
    EXPECT_TRUE(test_support::shows_lines(drawn.lines(), {
                                                             "┌──────────────────────────────────────┐",
                                                             "│[1][2][3][4][5][6][7][8]              │",
                                                             "│                                      │",
                                                             "│ Sym    Last    Chg%    Vol     RVol  │",
                                                             "│ AAPL    189.50   +1.2%   12.3M   2.0x│",
                                                             "│ BAC     0.5000   -2.0%     999   2.0x│",
                                                             "│ CSCO     51.00       -      2K      -│",
                                                             "│                                      │",
                                                             "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page │",
                                                             "└──────────────────────────────────────┘",
                                                         }));
    // Header and stripes still span the whole region.
    EXPECT_TRUE(drawn.row_styled(3, {
                                        " HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH",
                                    }));
    EXPECT_TRUE(drawn.row_styled(5, {
                                        " ======================================",
                                        " SSSSSSS        rrrrrrrr        wwwwwww",
                                    }));

    // Narrower than the symbol column: the symbol is cut, nothing else shows.
    EXPECT_TRUE(test_support::shows_lines(draw(app_with(three_rows()), 6, 8).lines(), {
                                                                                          "┌────┐",
                                                                                          "│[1][│",
                                                                                          "│    │",
                                                                                          "│ Sym│",
                                                                                          "│ AAP│",
                                                                                          "│ BAC│",
                                                                                          "│1-8:│",
                                                                                          "└────┘",
                                                                                      }));
}

// A frame ranks the table's list in the summary's pass over the rows; the page
// it hands the table is the one a ranking of its own gives, at every scroll,
// with a search or a column sort, and in a box too low for rows.
TEST(TableViewTest, PageRankedInTheSummaryPassIsThePageRankedAlone) {
    model::App app = model::App::create(30);
    std::vector<model::SymbolRow> rows;
    for (int i = 0; i < 3000; ++i) {
        rows.push_back(model::SymbolRow{
            .sym = "S" + std::to_string(i * 7 % 3000), .last = i % 5 == 0 ? 0.0 : 1.0 + i % 13, .vol = i * 37 % 1000});
    }
    model::apply_snapshot(app, std::move(rows));
    struct Case {
        std::uint64_t scroll;
        std::string search;
        std::optional<model::ColumnSort> sort;
        std::uint16_t height;
    };
    const std::vector<Case> cases = {
        {0, "", std::nullopt, 12},   {7, "", std::nullopt, 12},
        {29, "", std::nullopt, 12},  {500, "", std::nullopt, 12},
        {3, "S1", std::nullopt, 12}, {2, "", model::ColumnSort{model::SortColumn::Last, true}, 12},
        {0, "", std::nullopt, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scroll " << c.scroll << ", search '" << c.search << "', height "
                                        << c.height);
        app.view.scroll = c.scroll;
        app.view.search = c.search;
        app.view.sort = c.sort;
        const tui::Rect area{0, 0, exact, c.height};
        model::RankScan ranked(app, table_rank_limit(app, area));
        summarize_and_rank(app, ranked);
        const TablePage shared = table_page(app, area, ranked);
        const TablePage alone = table_page(app, area);
        EXPECT_EQ(shared.listed, alone.listed);
        EXPECT_EQ(shared.first, alone.first);
        EXPECT_EQ(shared.rows, alone.rows);
        const ShownRows shown = table_window(app, area, alone.listed);
        EXPECT_EQ(alone.rows, model::get_row_refs_window(app, shown.first, shown.count));
        // The low box draws no row; a tall one draws some, so the checks above compare pages.
        EXPECT_EQ(alone.rows.empty(), c.height == 4);
    }
}

}  // namespace

}  // namespace tv::view
