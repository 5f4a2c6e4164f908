/*
 * Turns comparisons of drawn terminal buffers into gtest assertion results that explain a mismatch
 * in readable form. Text checks compare line strings and print a diff marked - and +. Style checks
 * build an expected row of cells from layered masks and compare only fg, bg, underline colour and
 * attributes, never the symbols. same_screen reuses the text diff, then the per-line style diff
 * when both areas match, while style_runs splits one line into runs of equal fg, bg and attrs for
 * tests that look for one styled span.
 */
#include "support/buffer_testing.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <sstream>
#include <utility>

namespace tv::test_support {

namespace {

// Style-only equality; the cell's symbol is ignored, so a blank cell matches any text carrying the
// same style.
bool same_style(const tui::Cell& a, const tui::Cell& b) {
    return a.fg == b.fg && a.bg == b.bg && a.underline_color == b.underline_color && a.attrs == b.attrs;
}

// A blank cell carrying `style`, so a key's style can be matched against a shown cell through
// same_style.
tui::Cell styled_blank(const tui::Style& style) {
    tui::Cell cell;
    cell.set_style(style);
    return cell;
}

// Attribute names are joined with "|" in table order, so a cell that is Reversed and Bold reads
// "attrs=Bold|Reversed"; the underline colour appears only when it is not the default Color{}.
std::string describe(const tui::Cell& cell) {
    static const std::pair<std::uint16_t, const char*> names[] = {
        {tui::Bold, "Bold"},
        {tui::Dim, "Dim"},
        {tui::Italic, "Italic"},
        {tui::Underlined, "Underlined"},
        {tui::SlowBlink, "SlowBlink"},
        {tui::RapidBlink, "RapidBlink"},
        {tui::Reversed, "Reversed"},
        {tui::Hidden, "Hidden"},
        {tui::CrossedOut, "CrossedOut"},
    };
    std::ostringstream out;
    out << "fg=" << cell.fg << " bg=" << cell.bg;
    if (cell.underline_color != tui::Color{}) out << " underline=" << cell.underline_color;
    std::string attrs;
    for (const auto& [bit, name] : names) {
        if ((cell.attrs & bit) != 0) attrs += (attrs.empty() ? "" : "|") + std::string(name);
    }
    out << " attrs=" << (attrs.empty() ? "none" : attrs);
    return out.str();
}

// Prints the columns of one line whose styles differ, neighbours that differ
// alike as one range.
void print_style_differences(std::ostream& out, const std::string& where, const std::vector<tui::Cell>& shown,
                             const std::vector<tui::Cell>& expected) {
    // Indexes `expected` by the positions of `shown`, so both rows must be the same width.
    for (std::size_t x = 0; x < shown.size();) {
        if (same_style(shown[x], expected[x])) {
            ++x;
            continue;
        }
        std::size_t end = x + 1;
        // A range grows while the next column still differs and shows and expects the same styles
        // as its first column: columns 3, 4 and 5 all shown bold where plain was expected print
        // once as "columns 3-5".
        while (end < shown.size() && !same_style(shown[end], expected[end]) && same_style(shown[end], shown[x]) &&
               same_style(expected[end], expected[x])) {
            ++end;
        }
        std::string columns = where + (end - x > 1 ? "columns " : "column ") + std::to_string(x);
        if (end - x > 1) columns += "-" + std::to_string(end - 1);
        out << "  " << columns << ": expected " << describe(expected[x]) << "\n"
            << std::string(columns.size() + 4, ' ') << "shown    " << describe(shown[x]) << "\n";
        x = end;
    }
}

// Index 0 holds the cell at area.x, so the row's positions line up with mask positions in
// styled_as.
std::vector<tui::Cell> row_of(const tui::Buffer& buffer, std::uint16_t y) {
    std::vector<tui::Cell> cells;
    for (std::uint16_t x = buffer.area().x; x < buffer.area().right(); ++x) cells.push_back(buffer.at(x, y));
    return cells;
}

}  // namespace

// Equal lines print unmarked with their index; for a differing line the expected one prints before
// the shown one, and lines past the end of one side appear only on the other.
testing::AssertionResult shows_lines(const std::vector<std::string>& shown, const std::vector<std::string>& expected) {
    if (shown == expected) return testing::AssertionSuccess();
    std::ostringstream out;
    out << "the screen differs (- expected, + shown):\n";
    for (std::size_t y = 0; y < std::max(shown.size(), expected.size()); ++y) {
        const bool has_shown = y < shown.size();
        const bool has_expected = y < expected.size();
        if (has_shown && has_expected && shown[y] == expected[y]) {
            out << "    " << y << "\t\"" << shown[y] << "\"\n";
            continue;
        }
        if (has_expected) out << "  - " << y << "\t\"" << expected[y] << "\"\n";
        if (has_shown) out << "  + " << y << "\t\"" << shown[y] << "\"\n";
    }
    return testing::AssertionFailure() << out.str();
}

testing::AssertionResult shows_lines(const tui::Buffer& buffer, const std::vector<std::string>& expected) {
    return shows_lines(buffer.lines(), expected);
}

testing::AssertionResult styled_as(const tui::Buffer& buffer, std::uint16_t y, const StyleKey& key,
                                   std::initializer_list<std::string_view> layers) {
    const tui::Rect& area = buffer.area();
    if (y < area.y || y >= area.bottom()) return testing::AssertionFailure() << "line " << y << " is off the buffer";
    // Cells start in the default style, so columns no mask reaches, and spaces in every mask,
    // expect an unstyled cell; a later mask overrides an earlier one column by column.
    std::vector<tui::Cell> expected(area.width);
    for (std::string_view mask : layers) {
        // A shorter mask is allowed and leaves the columns after it to the earlier masks.
        if (mask.size() > area.width) return testing::AssertionFailure() << "a mask is wider than line " << y;
        for (std::size_t x = 0; x < mask.size(); ++x) {
            if (mask[x] == ' ') continue;
            auto style = key.find(mask[x]);
            if (style == key.end()) return testing::AssertionFailure() << "no style for '" << mask[x] << "'";
            expected[x].set_style(style->second);
        }
    }
    const std::vector<tui::Cell> shown = row_of(buffer, y);
    bool same = true;
    for (std::size_t x = 0; x < shown.size(); ++x) same = same && same_style(shown[x], expected[x]);
    if (same) return testing::AssertionSuccess();

    // The shown styles as letters: the one the last mask asks for where it
    // fits, else the first letter of the key that does.
    const std::string_view last = layers.size() == 0 ? std::string_view{} : *std::prev(layers.end());
    std::string letters;
    for (std::size_t x = 0; x < shown.size(); ++x) {
        // An unstyled cell prints as a space; '?' stays only where no style in the key matches the
        // shown cell.
        char letter = same_style(shown[x], tui::Cell{}) ? ' ' : '?';
        if (x < last.size()) {
            auto style = key.find(last[x]);
            if (style != key.end() && same_style(shown[x], styled_blank(style->second))) letter = last[x];
        }
        for (auto it = key.begin(); letter == '?' && it != key.end(); ++it) {
            if (same_style(shown[x], styled_blank(it->second))) letter = it->first;
        }
        letters += letter;
    }
    std::ostringstream out;
    out << "line " << y << " is styled otherwise:\n";
    out << "  text      \"" << buffer.line_text(y) << "\"\n";
    for (std::string_view mask : layers) out << "  expected  \"" << mask << "\"\n";
    out << "  shown     \"" << letters << "\"\n";
    print_style_differences(out, "", shown, expected);
    return testing::AssertionFailure() << out.str();
}

testing::AssertionResult same_screen(const tui::Buffer& shown, const tui::Buffer& expected) {
    if (shown == expected) return testing::AssertionSuccess();
    std::ostringstream out;
    const tui::Rect& a = shown.area();
    const tui::Rect& b = expected.area();
    // Style differences are printed only for equal areas, because rows of different widths cannot
    // be compared column by column.
    if (a != b) {
        out << "the areas differ: shown {" << a.x << "," << a.y << " " << a.width << "x" << a.height << "}, expected {"
            << b.x << "," << b.y << " " << b.width << "x" << b.height << "}\n";
    }
    // Only the text diff's message is used, so its header and lines become part of this report.
    if (testing::AssertionResult text = shows_lines(shown, expected.lines()); !text) out << text.message();
    if (a == b) {
        for (std::uint16_t y = a.y; y < a.bottom(); ++y) {
            print_style_differences(out, "line " + std::to_string(y) + " ", row_of(shown, y), row_of(expected, y));
        }
    }
    return testing::AssertionFailure() << out.str();
}

std::vector<StyledRun> style_runs(const tui::Buffer& buffer, std::uint16_t y) {
    std::vector<StyledRun> runs;
    const tui::Rect& area = buffer.area();
    for (std::uint16_t x = area.x; x < area.right(); ++x) {
        const tui::Cell& cell = buffer.at(x, y);
        // Underline colour does not split runs, so cells differing only in it join one run.
        if (!runs.empty() && runs.back().fg == cell.fg && runs.back().bg == cell.bg &&
            runs.back().attrs == cell.attrs) {
            // Text grows symbol by symbol, so a run's text is the concatenation of its cells'
            // symbols.
            runs.back().text += cell.symbol;
        } else {
            runs.push_back(StyledRun{std::string(cell.symbol.view()), cell.fg, cell.bg, cell.attrs});
        }
    }
    return runs;
}

std::ostream& operator<<(std::ostream& out, const StyledRun& run) {
    return out << "{\"" << run.text << "\" fg=" << run.fg << " bg=" << run.bg << " attrs=" << run.attrs << "}";
}

}  // namespace tv::test_support

namespace tv::tui {

// Indexed colours print as "#" plus their index and RGB colours as rgb(r,g,b), with each part
// widened to int so it prints as a number, not a character.
std::ostream& operator<<(std::ostream& out, const Color& color) {
    switch (color.kind) {
        case Color::Kind::Default: return out << "default";
        case Color::Kind::Indexed: return out << "#" << int{color.index};
        case Color::Kind::Rgb:
            return out << "rgb(" << int{color.r} << "," << int{color.g} << "," << int{color.b} << ")";
    }
    // Reached only when `kind` holds none of the three listed kinds; nothing is printed then.
    return out;
}

}  // namespace tv::tui
