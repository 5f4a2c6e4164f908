/*
 * Provides the fixtures the table tests share: sample rows, an app listing them under a chosen
 * tab, and a frame where render_table draws below a few reserved rows. draw makes the buffer
 * taller than the region by `top` rows and expects those rows to stay blank. Drawn's methods add
 * `top` to each row, so tests count rows from the table's own top.
 */
#include "table_testing.hpp"

#include <utility>

#include "view/table_view.hpp"

namespace tv::view {

const test_support::StyleKey table_styles = {
    {'T', tui::Style{.fg = tui::colors::Black, .bg = tui::colors::White, .add = tui::Bold}},  // the current tab
    {'H', tui::Style{.fg = tui::colors::White, .add = tui::Bold | tui::Underlined}},          // the header
    {'S', tui::Style{.fg = tui::colors::White, .add = tui::Bold}},                            // a symbol
    {'=', tui::Style{.bg = stripe}},                                                          // every other row
    {'c', tui::Style{.fg = tui::colors::Cyan}},
    {'d', tui::Style{.fg = tui::colors::DarkGray}},
    {'g', tui::Style{.fg = tui::colors::Green}},
    {'r', tui::Style{.fg = tui::colors::Red}},
    {'w', tui::Style{.fg = tui::colors::White}},
    {'y', tui::Style{.fg = tui::colors::Yellow}},
};

model::SymbolRow symbol(std::string sym, double last) {
    model::SymbolRow row;
    row.sym = std::move(sym);
    row.last = last;
    row.hod = last;
    return row;
}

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

model::App app_with(std::vector<model::SymbolRow> rows, std::uint64_t tab) {
    model::App app = model::App::create(50);
    model::apply_snapshot(app, std::move(rows));
    app.view.tab = tab;
    return app;
}

// Covers the rows from the region's top to the frame's bottom; e.g. draw with height 8 gives a
// bottom of 11 and a top of 3, so eight lines.
std::vector<std::string> Drawn::lines() const { return lines(0, frame.area().bottom() - top); }

std::vector<std::string> Drawn::lines(std::size_t first, std::size_t end) const {
    std::vector<std::string> out;
    // The second bound stops at the frame's bottom, so asking for more lines than remain returns
    // fewer rather than reading past the buffer.
    for (std::size_t row = first; row < end && top + row < frame.area().bottom(); ++row) {
        out.push_back(frame.line_text(static_cast<std::uint16_t>(top + row)));
    }
    return out;
}

// On a mismatch it appends the table-relative row, so the failure names the row the test passed,
// not the frame row.
testing::AssertionResult Drawn::row_styled(std::uint16_t row, std::initializer_list<std::string_view> layers) const {
    testing::AssertionResult result =
        test_support::styled_as(frame, static_cast<std::uint16_t>(top + row), table_styles, layers);
    if (!result) result << "(the table's row " << row << ")";
    return result;
}

Drawn draw(const model::App& app, std::uint16_t width, std::uint16_t height) {
    constexpr std::uint16_t top = 3;
    // The region handed to render_table starts at y = top; e.g. height 8 gives an 11-row buffer
    // with rows 0 to 2 reserved.
    Drawn drawn{tui::Buffer::empty(tui::Rect{0, 0, width, static_cast<std::uint16_t>(top + height)}), top};
    render_table(app, tui::Rect{0, top, width, height}, drawn.frame);
    // This is a non-fatal expectation, so the Drawn is still returned when something was drawn
    // above the region.
    for (std::uint16_t y = 0; y < top; ++y) {
        EXPECT_EQ(drawn.frame.line_text(y), std::string(width, ' ')) << "drawn outside the region, row " << y;
    }
    return drawn;
}

}  // namespace tv::view
