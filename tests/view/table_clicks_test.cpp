// What the table records of where it drew its captions, headers and rows:
// each click below is read against the map of the frame drawn for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "table_testing.hpp"
#include "tui/width.hpp"
#include "view/click_map.hpp"
#include "view/table_view.hpp"

namespace tv::view {

namespace {

// What a click on cell (`column`, `row`) does on the table drawn on `area`.
model::MouseAction table_click(const model::App& app, const tui::Rect& area, std::uint16_t column, std::uint16_t row) {
    tui::Buffer frame = tui::Buffer::empty(tui::Rect{0, 0, area.right(), area.bottom()});
    ClickMap clicks;
    render_table(app, area, frame, table_page(app, area), clicks);
    return clicks.at(column, row);
}

std::string hit_name(const model::MouseAction& action) {
    if (const auto* tab = std::get_if<model::TabClick>(&action)) return "tab " + std::to_string(tab->tab);
    if (const auto* row = std::get_if<model::RowClick>(&action)) return "row " + row->sym;
    if (const auto* header = std::get_if<model::HeaderClick>(&action)) {
        return "header " + std::to_string(static_cast<int>(header->column));
    }
    if (std::holds_alternative<model::OtherClick>(action)) return "other";
    return "wheel";
}

// A click on the tab bar hits the caption drawn under it, from its "[" to its
// "]" (or the edge that cuts it), whatever form the captions take to fit, also
// where they give way to a search; nothing between or past them.
TEST(TableClicks, TabBarClicksHitTheCaptionDrawnUnderThem) {
    const std::string long_query(40, 'Q');
    struct Case {
        std::uint16_t width;
        bool search_mode;
        std::string search;
        std::size_t tabs;  // captions drawn
    };
    const std::vector<Case> cases = {
        {100, false, "", 8},        {80, false, "", 8},  {60, false, "", 8},  {80, true, "AP", 8}, {80, false, "AP", 8},
        {100, true, long_query, 8}, {16, true, "AP", 1}, {14, true, "AP", 0}, {3, false, "", 1},
    };
    for (const Case& c : cases) {
        model::App app = app_with({}, 0);
        app.view.search_mode = c.search_mode;
        app.view.search = c.search;
        const tui::Rect area{0, 3, c.width, 8};
        const Drawn drawn = draw(app, c.width, 8);
        const auto y = static_cast<std::uint16_t>(area.y + 1);
        const std::string line = drawn.frame.line_text(y);
        // The captions end where the search indicator begins.
        std::size_t end = line.find("  Search: ") != std::string::npos   ? line.find("  Search: ")
                          : line.find("  Filter: ") != std::string::npos ? line.find("  Filter: ")
                                                                         : line.size();
        if (line.find("│Search: ") == 0 || line.find("│Filter: ") == 0) end = 0;
        const int end_column = static_cast<int>(tui::text_width(std::string_view(line).substr(0, end)));
        std::size_t tabs = 0;
        bool in_caption = false;
        for (std::uint16_t column = 0; column < c.width; ++column) {
            const std::string_view cell = drawn.frame.at(column, y).symbol;
            if (column == 0 || column >= end_column || column + 1 == c.width || cell == " ") in_caption = false;
            if (column > 0 && column < end_column && cell == "[") {
                in_caption = true;
                ++tabs;
            }
            const std::string expected = in_caption ? "tab " + std::to_string(tabs - 1) : "other";
            if (cell == "]") in_caption = false;
            EXPECT_EQ(hit_name(table_click(app, area, column, y)), expected)
                << c.width << " columns, search \"" << c.search << "\": column " << column << " of " << line;
        }
        EXPECT_EQ(tabs, c.tabs) << line;
    }
}

// A click on a data line hits the row drawn there, border to border; the
// header (its first column's at the left end), the lines below the last row,
// the borders and the lines around the table hit no row.
TEST(TableClicks, RowClicksHitTheRowDrawnOnTheirLine) {
    struct Case {
        std::uint64_t scroll;
        std::vector<std::string> hits;  // the box's rows from 2 (the spacer) to 8 (the bottom border)
    };
    const std::vector<Case> cases = {
        {0, {"other", "header 0", "row AAPL", "row BAC", "row CSCO", "other", "other"}},
        {1, {"other", "header 0", "row BAC", "row CSCO", "other", "other", "other"}},
        // The list shrank after scrolling: the last row is drawn first.
        {10, {"other", "header 0", "row CSCO", "other", "other", "other", "other"}},
    };
    // Three data rows, 4 to 6, under the header on row 3; the key help on row 7.
    const tui::Rect area{0, 3, wide, 9};
    for (const Case& c : cases) {
        model::App app = app_with(three_rows());
        app.view.scroll = c.scroll;
        for (std::uint16_t row = 2; row < 2 + c.hits.size(); ++row) {
            const auto y = static_cast<std::uint16_t>(area.y + row);
            EXPECT_EQ(hit_name(table_click(app, area, 1, y)), c.hits[row - 2u])
                << "scroll " << c.scroll << ", row " << row;
            EXPECT_EQ(hit_name(table_click(app, area, wide - 2, y)), row == 3 ? "other" : c.hits[row - 2u])
                << "scroll " << c.scroll << ", row " << row << ", right end";
            EXPECT_EQ(hit_name(table_click(app, area, 0, y)), "other") << "left border, row " << row;
            EXPECT_EQ(hit_name(table_click(app, area, wide - 1, y)), "other") << "right border, row " << row;
        }
        EXPECT_EQ(hit_name(table_click(app, area, 5, 1)), "other") << "above the box";
    }
    // A box too low for anything but its border.
    EXPECT_EQ(hit_name(table_click(app_with(three_rows()), tui::Rect{0, 0, wide, 5}, 5, 2)), "other");
}

// A click on the header line hits the column whose header text is drawn
// under it, from its first cell to its last; the blank columns between, the
// width past the last and the columns a narrow region leaves out hit none.
TEST(TableClicks, HeaderClicksHitTheColumnDrawnUnderThem) {
    const std::vector<std::string> headers = {" Sym   ",  " Last   ", " Chg%   ", " Vol    ", " RVol  ",
                                              " Gap%   ", " HOD    ", " HOD#  ",  " $Vol   ", " VPM   "};
    struct Case {
        std::uint16_t width;
        std::size_t spacing;  // blank columns between neighbours
        std::size_t drawn;    // columns
    };
    // The whole table; without the blank columns at 80; five that fit whole.
    for (const Case& c : {Case{wide, 1, 10}, Case{80, 0, 10}, Case{40, 0, 5}}) {
        const model::App app = app_with(three_rows());
        const tui::Rect area{0, 3, c.width, 9};
        const std::string line = draw(app, c.width, 9).frame.line_text(area.y + 3);
        const std::string inside = line.substr(std::string("│").size(), line.size() - 2 * std::string("│").size());
        std::vector<std::string> expected(c.width, "other");
        std::size_t drawn = 0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < headers.size(); at += headers[i].size() + c.spacing, ++i) {
            if (at + headers[i].size() > inside.size() || inside.compare(at, headers[i].size(), headers[i]) != 0)
                continue;
            ++drawn;
            for (std::size_t k = at; k < at + headers[i].size(); ++k) expected[k + 1] = "header " + std::to_string(i);
        }
        EXPECT_EQ(drawn, c.drawn) << line;
        for (std::uint16_t column = 0; column < c.width; ++column) {
            EXPECT_EQ(hit_name(table_click(app, area, column, area.y + 3)), expected[column])
                << c.width << " columns: column " << column << " of " << line;
        }
    }
}

}  // namespace

}  // namespace tv::view
