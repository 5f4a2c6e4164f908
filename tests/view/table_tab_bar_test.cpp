#include "view/table_view.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/buffer_testing.hpp"
#include "table_testing.hpp"

namespace tv::view {

namespace {

TEST(TableViewTest, TabBarEndsWithTheSearchBeingTypedOrKept) {
    struct Case {
        bool search_mode;
        std::string search;
        std::string line;  // the tab bar, and beneath it its styles
        std::string styles;
    };
    const std::vector<Case> cases = {
        {true, "",
         "│[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]  Search: _      │",
         " TTTTTTTTTT ddddddddddd dddddddddd dddddddd dddddddddd ddddddd ddddddddddd ddddddd  yyyyyyyyy"},
        {true, "ap",
         "│[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]  Search: ap_    │",
         " TTTTTTTTTT ddddddddddd dddddddddd dddddddd dddddddddd ddddddd ddddddddddd ddddddd  yyyyyyyyyyy"},
        {false, "ap",
         "│[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]  Filter: ap     │",
         " TTTTTTTTTT ddddddddddd dddddddddd dddddddd dddddddddd ddddddd ddddddddddd ddddddd  cccccccccc"},
        // After Esc: nothing follows the captions.
        {false, "",
         "│[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]                 │",
         " TTTTTTTTTT ddddddddddd dddddddddd dddddddd dddddddddd ddddddd ddddddddddd ddddddd"},
    };
    for (const Case& c : cases) {
        model::App app = app_with({}, 0);
        app.view.search_mode = c.search_mode;
        app.view.search = c.search;
        Drawn drawn = draw(app, 100, 8);
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(test_support::shows_lines(drawn.lines(1, 2), {c.line}));
        EXPECT_TRUE(drawn.row_styled(1, {c.styles}));
    }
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
        std::string line;  // the tab bar, borders included
    };
    const std::vector<Case> cases = {
        // 78 columns inside: beside a search the captions lose the spaces
        // between them, then their labels shrink until they fit.
        {80, false, "", "│[1:Volume][2:Gainers][3:Losers][4:Gaps][5:Active][6:HOD][7:Vol/Min][8:All]    │"},
        {80, true, "", "│[1:Volu…][2:Gain…][3:Lose…][4:Gaps][5:Acti…][6:HOD][7:Vol/…][8:All]  Search: _│"},
        {80, true, "AP", "│[1:Vol…][2:Gai…][3:Los…][4:Gaps][5:Act…][6:HOD][7:Vol…][8:All]  Search: AP_   │"},
        {80, false, "AP", "│[1:Vol…][2:Gai…][3:Los…][4:Gaps][5:Act…][6:HOD][7:Vol…][8:All]  Filter: AP    │"},
        // Everything fits: drawn as it always was, padded to the border.
        {100, true, "AP",
         "│[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]  Search: AP_    │"},
        {96, true, "AP",
         "│[1:Volume] [2:Gainers] [3:Losers] [4:Gaps] [5:Active] [6:HOD] [7:Vol/Min] [8:All]  Search: AP_│"},
        {95, true, "AP",
         "│[1:Volume][2:Gainers][3:Losers][4:Gaps][5:Active][6:HOD][7:Vol/Min][8:All]  Search: AP_      │"},
        {100, true, long_query,
         "│[1:Vo…][2:Ga…][3:Lo…][4:Ga…][5:Ac…][6:HOD][7:Vo…][8:All]  Search: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123_ │"},
        {100, false, long_query,
         "│[1:Vo…][2:Ga…][3:Lo…][4:Ga…][5:Ac…][6:HOD][7:Vo…][8:All]  Filter: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123  │"},
        // Room for the tabs' keys alone, then for some of them.
        {50, true, "AP", "│[1][2][3][4][5][6][7][8]  Search: AP_           │"},
        {30, true, "AP", "│[1][2][3][4][5]  Search: AP_│"},
        // No room for any caption: the indicator starts the line.
        {100, true, longest,
         "│Search: BCDEFGHIJKLMNOPQRSTUVWXYZ0123ABCDEFGHIJKLMNOPQRSTUVWXYZ0123ABCDEFGHIJKLMNOPQRSTUVWXYZ0123_│"},
        {100, false, longest,
         "│Filter: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123ABCDEFGHIJKLMNOPQRSTUVWXYZ0123ABCDEFGHIJKLMNOPQRSTUVWXYZ0123│"},
        {12, true, "AP", "│Search: P_│"},
        {13, true, "AP", "│Search: AP_│"},
        {15, true, "AP", "│Search: AP_  │"},
        {16, true, "AP", "│[  Search: AP_│"},
        // The end of a query of wide characters, by display columns.
        {14, true, "株式会社", "│Search: 社_ │"},
        {15, true, "株式会社", "│Search: 会社_│"},
        // Narrower than the indicator itself: as much of it as fits.
        {6, true, "AP", "│Sear│"},
        {3, true, "", "│S│"},
    };
    for (const Case& c : cases) {
        model::App app = app_with({}, 0);
        app.view.search_mode = c.search_mode;
        app.view.search = c.search;
        EXPECT_TRUE(test_support::shows_lines(draw(app, c.width, 8).lines(1, 2), {c.line}))
            << c.width << " columns, search " << c.search;
    }

    // The shortened captions keep their styles; the indicator keeps its own.
    model::App app = app_with({}, 0);
    app.view.search_mode = true;
    app.view.search = "AP";
    Drawn drawn = draw(app, 80, 8);
    EXPECT_TRUE(drawn.row_styled(1, {
                                        " TTTTTTTT" + std::string(54, 'd') + "  yyyyyyyyyyy",
                                    }));
}

}  // namespace

}  // namespace tv::view
