#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/buffer_testing.hpp"
#include "table_testing.hpp"
#include "view/table_view.hpp"

namespace tv::view {

namespace {

// The details of a clicked row take the key help's place: every figure in the
// table's form, a dim "-" for what the row lacks, the position kept at the end.
TEST(TableViewTest, DetailsOfAClickedRowReplaceTheKeyHelp) {
    std::vector<model::SymbolRow> rows = three_rows();
    rows[0].name = "Apple Inc.";
    rows[0].sector = "Technology";
    rows[0].float_ = 15'204'137'000;
    rows[0].mcap = 2.95e12;
    rows[0].tc = 1'234'567;
    struct Case {
        const char* details;
        std::string footer;
        std::string styles;
    };
    const std::vector<Case> cases = {
        {"AAPL", "│AAPL  Apple Inc.  Technology  Float 15.2B  Mkt cap $2950B  Trades 1.2M  1/3            │",
         " SSSS                          dddddd       dddddddd        ddddddd      ddd"},
        // The row lacks every optional member.
        {"CSCO", "│CSCO  -  -  Float -  Mkt cap -  Trades 0  1/3                                          │",
         " SSSS  d  d  ddddddd  ddddddddd  ddddddd   ddd"},
        // A row the feed has since dropped has no details: the key help is back.
        {"GONE", "│1-8:tabs  ↑↓jk:scroll  PgUp/PgDn:page  /:search  Esc:clear  q:quit  1/3                │",
         " yyy       yyyy         yyyyyyyyy       y         yyy        y       ddd"},
    };
    for (const Case& c : cases) {
        model::App app = app_with(rows);
        app.view.details = c.details;
        Drawn drawn = draw(app, wide, 9);
        EXPECT_TRUE(test_support::shows_lines(drawn.lines(7, 8), {c.footer})) << c.details;
        EXPECT_TRUE(drawn.row_styled(7, {c.styles})) << c.details;
    }
}

// Invisible format characters in the symbol, name or sector show as "�" in the
// details too, never reaching the terminal.
TEST(TableViewTest, DetailsShowInvisibleCharactersAsReplacements) {
    std::vector<model::SymbolRow> rows = three_rows();
    model::SymbolRow lookalike = symbol("AAPL\u200b", 12);
    lookalike.name = "Apple\u200b Inc.";
    lookalike.sector = "Tech\u202enology";
    rows.push_back(lookalike);
    model::App app = app_with(rows);
    app.view.details = "AAPL\u200b";
    EXPECT_TRUE(test_support::shows_lines(
        draw(app, wide, 9).lines(7, 8),
        {"│AAPL�  Apple� Inc.  Tech�nology  Float -  Mkt cap -  Trades 0  1/4                     │"}));
}

}  // namespace

}  // namespace tv::view
