/*
 * Checks how sorting shows in the table. `marked_header` puts a ▲ or ▼ into a header text without
 * changing its width. The drawn table, given a sort and a detailed symbol, marks the sorted
 * column's header, orders the rows by that column and reverses the detailed row. The second test
 * draws the same app twice, changing sort and details in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/buffer_testing.hpp"
#include "table_testing.hpp"
#include "view/table_sort_marks.hpp"

namespace tv::view {

namespace {

// Each input must come back at its own display width, so the columns to its right stay where they
// were.
TEST(TableSort, TheMarkFollowsTheHeaderWordsAndKeepsTheWidth) {
    struct Case {
        std::string header;
        bool ascending;
        std::string marked;
    };
    const std::vector<Case> cases = {
        {" Last   ", false, " Last▼  "},
        {" Sym   ", true, " Sym▲  "},
        {" HOD#  ", false, " HOD#▼ "},
        // No room after the words: the mark takes the last character's place.
        {" Volume", false, " Volum▼"},
        {"VPM", true, "VP▲"},
        // A wide character is never halved: a blank keeps the width.
        {" 日本", false, " 日▼ "},
        {"", false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(marked_header(c.header, c.ascending), c.marked) << c.header;
}

// The sorted column's header carries the mark; the row whose details show is
// drawn in reverse video across the line, in place of its stripe, wherever
// the order puts it.
TEST(TableSort, ChosenOrderMarksItsHeaderAndTheDetailedRowIsReversed) {
    // `R` is added to the key so that a layer can name the reversed cells; every other letter
    // comes from `table_styles`.
    test_support::StyleKey styles = table_styles;
    styles['R'] = tui::Style{.add = tui::Reversed};
    model::App app = app_with(three_rows());
    // Last, descending: 189.50, then 51.00, then 0.5000 puts CSCO between AAPL and BAC, so the
    // reversed row is in the middle of the table.
    app.view.sort = model::ColumnSort{model::SortColumn::Last, false};
    app.view.details = "CSCO";
    const Drawn drawn = draw(app, wide, 9);
    EXPECT_TRUE(test_support::shows_lines(
        drawn.lines(3, 7),
        {
            "│ Sym     Last▼    Chg%     Vol      RVol    Gap%     HOD      HOD#    $Vol     VPM     │",
            "│ AAPL     189.50    +1.2%    12.3M    2.0x    -0.5%   190.25       3  $250.0M     45K  │",
            "│ CSCO      51.00        -       2K       -        -        -       0      $2K       0  │",
            "│ BAC      0.5000    -2.0%      999    2.0x    +0.0%   0.7500       0    $1000      12  │",
        }));
    // Rows count from the box top: 3 is the header, 4 to 6 are data. The first layer is the
    // reverse band, the second the cell colours it covers.
    const auto row_styled = [&](std::uint16_t row, std::initializer_list<std::string_view> layers) {
        return test_support::styled_as(drawn.frame, static_cast<std::uint16_t>(drawn.top + row), styles, layers);
    };
    EXPECT_TRUE(
        row_styled(5, {
                          " RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
                          " SSSSSSS          dddddddd          ddddddd dddddddd          ddddddd",
                      }));
    EXPECT_TRUE(row_styled(4, {" SSSSSSS          gggggggg          ccccccc rrrrrrrr          yyyyyyy"}));
    EXPECT_TRUE(row_styled(6, {" SSSSSSS          rrrrrrrr          wwwwwww wwwwwwww          ddddddd"}));

    // By symbol ascending, AAPL comes first, so the reversed row moves to box row 4 and the mark
    // moves to Sym.
    app.view.sort = model::ColumnSort{model::SortColumn::Sym, true};
    app.view.details = "AAPL";
    const Drawn by_symbol = draw(app, wide, 9);
    EXPECT_EQ(by_symbol.lines(3, 4).front(),
              "│ Sym▲    Last     Chg%     Vol      RVol    Gap%     HOD      HOD#    $Vol     VPM     │");
    // Reads `by_symbol`'s frame; `drawn` still holds the first sort.
    EXPECT_TRUE(test_support::styled_as(
        by_symbol.frame, static_cast<std::uint16_t>(by_symbol.top + 4), styles,
        {" RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
         " SSSSSSS          gggggggg          ccccccc rrrrrrrr          yyyyyyy"}));
}

}  // namespace

}  // namespace tv::view
