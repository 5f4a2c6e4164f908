/*
 * Tests of the terminal cell buffer and of the layout and widgets that draw into it. `set_stringn`
 * is exercised most. It cuts text at a limit, draws unprintable or invalid characters as one
 * replacement each, gives wide characters two columns, joins combining marks to their base within
 * a cell's fixed capacity, and merges styles with what is there. Each test starts from
 * `Buffer::empty` over a small Rect, draws, and reads the result back through `lines`,
 * `line_text`, `at` or the `style_runs` helper. Cells compare as values, which the diff relies on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/buffer_testing.hpp"
#include "tui/layout.hpp"
#include "tui/output/buffer.hpp"
#include "tui/widgets/block.hpp"
#include "tui/widgets/paragraph.hpp"
#include "tui/widgets/table.hpp"

namespace tv::tui {

namespace {

TEST(Buffer, TextIsCutAtTheLimitAndNeverWraps) {
    Buffer buffer = Buffer::empty(Rect{0, 0, 8, 2});
    // The return value is the column after the last cell written. Starting at x=2 in an 8-wide
    // buffer leaves six cells, so "abcdef" is written and 8 is returned, though the limit was 100.
    EXPECT_EQ(buffer.set_stringn(2, 0, "abcdefghij", 100, Style{}), 8);
    // Here the limit of 3 is reached before the buffer's edge.
    EXPECT_EQ(buffer.set_stringn(0, 1, "abcdef", 3, Style{}), 3);
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{"  abcdef", "abc     "}));
}

// Controls (tab and newline included), DEL, C1, the line and paragraph
// separators, zero-width spaces, bidirectional overrides, the byte-order mark
// and the soft hyphen are drawn as one "�" each: none reaches the terminal or
// is dropped, so a text holding one never looks like the text without it.
TEST(Buffer, CharactersNotDrawnAsThemselvesShowAsOneReplacementEach) {
    struct Case {
        std::string text;
        std::uint16_t end;
        std::string line;
    };
    // The end is the number of columns used. In the first case, A, one replacement for the escape,
    // "[2J" as plain text, B, three replacements and C make 10, so a screen-clear sequence cannot
    // reach the terminal.
    const std::vector<Case> cases = {
        {"A\x1b[2JB\x07\x7f\xc2\x9b"
         "C",
         10, "A�[2JB���C  "},
        {"AB\tCD\r\n", 7, "AB�CD��     "},
        {"A\u200bB\u202eCD\ufeff\u00ad\u2066E", 10, "A�B�CD���E  "},
        {"LS\u2028PS\u2029", 6, "LS�PS�      "},
    };
    for (const Case& c : cases) {
        Buffer buffer = Buffer::empty(Rect{0, 0, 12, 1});
        // The limit is the full 12-column width, so every case ends on its own end, with spaces
        // after it.
        EXPECT_EQ(buffer.set_stringn(0, 0, c.text, 12, Style{}), c.end) << testing::PrintToString(c.text);
        EXPECT_EQ(buffer.line_text(0), c.line) << testing::PrintToString(c.text);
    }
}

TEST(Buffer, WideCharactersTakeTwoColumnsAndOnlyFitWhole) {
    Buffer buffer = Buffer::empty(Rect{0, 0, 5, 1});
    // The three characters need 6 columns. The third would straddle the limit of 5, so it is left
    // out whole and 4 is returned.
    EXPECT_EQ(buffer.set_stringn(0, 0, "株式会", 5, Style{}), 4);
    EXPECT_EQ(buffer.at(0, 0).symbol, "株");
    // The cell a wide character covers holds a space, yet `line_text` leaves it out: the line
    // reads "株式" and one space, for column 4.
    EXPECT_EQ(buffer.at(1, 0).symbol, " ");
    EXPECT_EQ(buffer.at(2, 0).symbol, "式");
    EXPECT_EQ(buffer.line_text(0), "株式 ");
}

TEST(Buffer, CombiningMarksJoinTheirBaseCharacter) {
    Buffer buffer = Buffer::empty(Rect{0, 0, 4, 1});
    // The base letter and its combining acute share cell 0, and "x" goes to the next cell.
    buffer.set_stringn(0, 0, "e\xcc\x81x", 4, Style{});
    EXPECT_EQ(buffer.at(0, 0).symbol, "e\xcc\x81");
    EXPECT_EQ(buffer.at(1, 0).symbol, "x");
}

// A cell holds its text inline, so a pile of marks stops at the cell's
// capacity, whole marks only, and the text after it is drawn as usual.
TEST(Buffer, MarksStopAtTheCellsCapacity) {
    const std::string acute = "\xcc\x81";          // two bytes
    const std::string enclosing = "\xe2\x83\x9d";  // three bytes
    std::string two_byte_pile = "e";
    std::string mixed_pile = "e";
    for (int i = 0; i < 20; ++i) two_byte_pile += acute;
    // 1 + 6 × 2 = 13 bytes.
    for (int i = 0; i < 6; ++i) mixed_pile += acute;  // 13 bytes, then a 3-byte mark does not fit
    mixed_pile += enclosing;
    struct Case {
        std::string text;
        std::string kept;
    };
    // Both cases keep 13 bytes in the cell: a seventh acute would make 15 bytes and the enclosing
    // mark 16, and neither fits. The "x" still lands in cell 1.
    for (const Case& c : {Case{two_byte_pile + "x", "e" + std::string(two_byte_pile, 1, 12)},
                          Case{mixed_pile + "x", std::string(mixed_pile, 0, 13)}}) {
        Buffer buffer = Buffer::empty(Rect{0, 0, 3, 1});
        buffer.set_stringn(0, 0, c.text, 3, Style{});
        EXPECT_EQ(buffer.at(0, 0).symbol, c.kept);
        EXPECT_EQ(buffer.at(1, 0).symbol, "x");
    }
}

// The diff compares cells as values: a cell that held a long text and now
// holds one character equals a cell that only ever held that character.
TEST(Buffer, ACellRewrittenEqualsACellWrittenOnce) {
    Buffer reused = Buffer::empty(Rect{0, 0, 2, 1});
    reused.set_stringn(0, 0, "\xe6\xa0\xaa", 2, Style{});  // a wide character
    // The wide character's two cells and the long mark text are both replaced below; the buffer
    // must not keep any leftover bytes or continuation state from them.
    reused.set_stringn(0, 0, "e\xcc\x81\xcc\x81", 1, Style{});
    reused.set_stringn(0, 0, "ab", 2, Style{});
    Buffer fresh = Buffer::empty(Rect{0, 0, 2, 1});
    fresh.set_stringn(0, 0, "ab", 2, Style{});
    EXPECT_EQ(reused, fresh);
    // `reset` brings every cell back to the state of a freshly made empty buffer.
    reused.reset();
    EXPECT_EQ(reused, Buffer::empty(Rect{0, 0, 2, 1}));
}

TEST(Buffer, InvalidUtf8ShowsAsReplacementCharacter) {
    Buffer buffer = Buffer::empty(Rect{0, 0, 3, 1});
    buffer.set_stringn(0, 0,
                       "a\xff"
                       "b",
                       3, Style{});
    // The bad byte becomes U+FFFD, the bytes EF BF BD, while its neighbours stay as they are.
    EXPECT_EQ(buffer.line_text(0),
              "a\xef\xbf\xbd"
              "b");
}

TEST(Buffer, StylesPatchColoursAndAttributes) {
    Buffer buffer = Buffer::empty(Rect{0, 0, 4, 1});
    // `set_style` patches only the members it sets. The later text style turns columns 1 and 2 red
    // and takes Bold away, but keeps the black background, while columns 0 and 3 keep Bold.
    buffer.set_style(Rect{0, 0, 4, 1}, Style{.bg = colors::Black, .add = Bold});
    buffer.set_stringn(1, 0, "ab", 2, Style{.fg = colors::Red, .sub = Bold});
    EXPECT_EQ(test_support::style_runs(buffer, 0),
              (std::vector<test_support::StyledRun>{{" ", colors::Default, colors::Black, Bold},
                                                    {"ab", colors::Red, colors::Black, NoAttr},
                                                    {" ", colors::Default, colors::Black, Bold}}));
}

TEST(Layout, VerticalSplitGivesWayWhenTooShort) {
    const Constraint summary_and_rest[] = {Constraint::length(6), Constraint::min(0)};
    // The fixed part takes 6 rows, and `min(0)` takes the remaining 34.
    EXPECT_EQ(split_vertical(Rect{0, 0, 120, 40}, summary_and_rest),
              (std::vector<Rect>{{0, 0, 120, 6}, {0, 6, 120, 34}}));
    EXPECT_EQ(split_vertical(Rect{0, 0, 80, 6}, summary_and_rest), (std::vector<Rect>{{0, 0, 80, 6}, {0, 6, 80, 0}}));
    // When the area is shorter than the fixed part, the fixed part shrinks to fit and the rest
    // gets zero height.
    EXPECT_EQ(split_vertical(Rect{0, 0, 80, 4}, summary_and_rest), (std::vector<Rect>{{0, 0, 80, 4}, {0, 4, 80, 0}}));
    const Constraint table_parts[] = {Constraint::length(1), Constraint::length(1), Constraint::min(1),
                                      Constraint::length(1)};
    // Nine rows minus three fixed rows leaves 6 for `min(1)`, so the parts start at rows 7, 8, 9
    // and 15.
    EXPECT_EQ(split_vertical(Rect{1, 7, 10, 9}, table_parts),
              (std::vector<Rect>{{1, 7, 10, 1}, {1, 8, 10, 1}, {1, 9, 10, 6}, {1, 15, 10, 1}}));
}

TEST(Block, BorderAndTitleCutAtTheCorner) {
    Buffer buffer = Buffer::empty(Rect{0, 0, 8, 3});
    render_block(buffer, buffer.area(), " Title long ");
    // The title starts after the left corner and is cut to 6 columns, " Title", so the top-right
    // corner is still drawn.
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{"┌ Title┐", "│      │", "└──────┘"}));
    // One cell of border on each side: 8 - 2 = 6 wide and 3 - 2 = 1 high.
    EXPECT_EQ(block_inner(buffer.area()), (Rect{1, 1, 6, 1}));
}

TEST(Paragraph, LinesAreCutNotWrapped) {
    Buffer buffer = Buffer::empty(Rect{0, 0, 6, 2});
    std::vector<Line> lines = {
        {{"abc", Style{.fg = colors::Green}}, {"defgh", Style{}}}, {{"x", Style{}}}, {{"y", Style{}}}};
    render_paragraph(buffer, buffer.area(), lines);
    // The spans of a line are joined and then cut at 6 columns, giving "abcdef". The third line
    // does not fit the 2 rows and is dropped.
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{"abcdef", "x     "}));
    EXPECT_EQ(test_support::style_runs(buffer, 0)[0],
              (test_support::StyledRun{"abc", colors::Green, colors::Default, NoAttr}));
}

TEST(Table, HeaderStyleCoversTheLineAndCellsAreCut) {
    Buffer buffer = Buffer::empty(Rect{0, 0, 12, 3});
    const std::uint16_t widths[] = {3, 4};
    TableRow header{{{"Sym", {}}, {"Last", {}}}, Style{.fg = colors::White, .add = Underlined}};
    std::vector<TableRow> rows = {{{{"ABCDE", Style{.fg = colors::Yellow}}, {"1", {}}}, Style{.bg = colors::Black}}};
    render_table_widget(buffer, buffer.area(), header, widths, rows);
    // The columns get widths 3 and 4 with one space between, so "ABCDE" is cut to "ABC".
    EXPECT_EQ(buffer.lines(), (std::vector<std::string>{"Sym Last    ", "ABC 1       ", "            "}));
    // The header style covers the padding to the full 12 columns as well as the header text.
    EXPECT_EQ(test_support::style_runs(buffer, 0),
              (std::vector<test_support::StyledRun>{{"Sym Last    ", colors::White, colors::Default, Underlined}}));
    // The row style gives the whole line its black background, and the cell's yellow applies only
    // to that cell's text.
    EXPECT_EQ(test_support::style_runs(buffer, 1),
              (std::vector<test_support::StyledRun>{{"ABC", colors::Yellow, colors::Black, NoAttr},
                                                    {" 1       ", colors::Default, colors::Black, NoAttr}}));
}

}  // namespace

}  // namespace tv::tui
