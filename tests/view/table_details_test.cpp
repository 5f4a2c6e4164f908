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

// Each character not drawn as itself shows as "�" in the table and in the
// name and sector; the details line writes a symbol that is not plain
// printable ASCII with escapes, so that lookalikes can be told apart there.
TEST(TableViewTest, HiddenCharactersShowAsReplacementsAndTheDetailsEscapeTheSymbol) {
    struct Case {
        std::string sym;
        std::string cell;     // as the table draws it
        std::string details;  // the symbol as the details line writes it
    };
    const std::vector<Case> cases = {
        {"AAPL", "AAPL", "AAPL"},
        {"BRK B", "BRK B", "BRK B"},
        {"A\033B", "A�B", "A\\u001bB"},
        {"AB\nCD", "AB�CD", "AB\\u000aCD"},
        {"AB\tCD", "AB�CD", "AB\\u0009CD"},
        {"\x1b[31mRED", "�[31mRED", "\\u001b[31mRED"},
        {"BEL\x07\x7f\u0085", "BEL���", "BEL\\u0007\\u007f\\u0085"},
        {"LS\u2028\u2029", "LS��", "LS\\u2028\\u2029"},
        {"AAPL\u200b", "AAPL�", "AAPL\\u200b"},
        {"AAPL\u00a0", "AAPL\u00a0", "AAPL\\u00a0"},
        {"AAPL ", "AAPL ", "AAPL\\u0020"},
        {" AAPL", " AAPL", "\\u0020AAPL"},
        {"\u0410APL", "\u0410APL", "\\u0410APL"},
        {"A\ufffd", "A\ufffd", "A\\ufffd"},
        {"\\u0041", "\\u0041", "\\\\u0041"},  // a backslash of its own is doubled
        {"\U0001d400", "\U0001d400", "\\ud835\\udc00"},
    };
    for (const Case& c : cases) {
        model::SymbolRow row = symbol(c.sym, 12);
        row.name = "Name\t" + c.sym;
        row.sector = "Tech\u202enology";
        model::App app = app_with({row});
        app.view.details = c.sym;
        const std::vector<std::string> lines = draw(app, wide, 9).lines();
        const std::string cell = "│ " + c.cell + " ";
        EXPECT_EQ(lines[4].substr(0, cell.size()), cell) << testing::PrintToString(c.sym);
        const std::string details = "│" + c.details + "  Name�" + c.cell + "  Tech�nology  Float -";
        EXPECT_EQ(lines[7].substr(0, details.size()), details) << testing::PrintToString(c.sym);
    }
}

}  // namespace

}  // namespace tv::view
