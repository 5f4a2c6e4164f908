#include <gtest/gtest.h>

#include <string>

#include "model/app.hpp"
#include "model/handle_paste.hpp"

namespace tv::model {

namespace {

struct PasteCase {
    const char* what;
    bool search_mode;
    std::string search_before;
    std::string pasted;
    std::string search_after;
};

// The search keeps what a person could have typed of the paste, and nothing
// that would leave it invalid UTF-8 or put control characters on the screen.
TEST(HandlePaste, SearchTakesTheTypeableTextAndOtherwiseNothingChanges) {
    const PasteCase cases[] = {
        {"typed after the search so far", true, "ba", "n", "ban"},
        {"line breaks and tabs dropped", true, "", "ban\r\nq\tzz\n", "banqzz"},
        {"other controls dropped", true, "", "a\x1b[Ab\x7f\x03", "a[Ab"},
        {"C1 controls dropped", true, "",
         "a\xc2\x9b"
         "b",
         "ab"},
        {"UTF-8 kept", true, "", "caf\xc3\xa9 \xe2\x96\xb2", "caf\xc3\xa9 \xe2\x96\xb2"},
        {"invalid UTF-8 dropped", true, "x",
         "\xff"
         "a\xe2\x82"
         "b\xed\xa0\x80"
         "c\xc0\xaf",
         "xabc"},
        {"cut character at the end dropped", true, "", "ab\xe2\x96", "ab"},
        {"outside search mode discarded", false, "kept", "q1j", "kept"},
    };
    for (const PasteCase& c : cases) {
        App app = App::create(50);
        app.view.search_mode = c.search_mode;
        app.view.search = c.search_before;
        app.view.scroll = 7;
        handle_paste(c.pasted, app);
        EXPECT_EQ(app.view.search, c.search_after) << c.what;
        EXPECT_EQ(app.view.search_mode, c.search_mode) << c.what;
        // Typing into the search starts the list from its top; a discarded paste moves nothing.
        EXPECT_EQ(app.view.scroll, c.search_mode ? 0u : 7u) << c.what;
        EXPECT_EQ(app.view.tab, 0u) << c.what;
    }
}

}  // namespace

}  // namespace tv::model
