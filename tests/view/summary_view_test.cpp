/*
 * Renders the summary panel into a tui::Buffer and checks both its text and the style of each
 * cell. The panel has a bordered title and a status line built from the feed's condition and the
 * up, down and flat counts. Below that come the sectors ranked by the size of their mean change,
 * the three largest dollar volumes, and the new-high counts with their three leaders. Rows are
 * built with small helpers and loaded through apply_snapshot, then drawn by render_summary, either
 * through draw_summary or directly with an explicit time for the feed cases. Narrow or short
 * panels must drop whole items or whole lines, never parts of them.
 */
#include "view/summary_view.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/buffer_testing.hpp"

namespace tv::view {

namespace {

// The panel's styles, by the letter that stands for each in a style mask.
const test_support::StyleKey panel_styles = {
    {'L', tui::Style{.fg = tui::colors::White, .add = tui::Bold}},   // a dollar-volume leader
    {'Y', tui::Style{.fg = tui::colors::Yellow, .add = tui::Bold}},  // a leader of new highs
    {'d', tui::Style{.fg = tui::colors::DarkGray}},
    {'g', tui::Style{.fg = tui::colors::Green}},
    {'r', tui::Style{.fg = tui::colors::Red}},
    {'w', tui::Style{.fg = tui::colors::White}},
    {'y', tui::Style{.fg = tui::colors::Yellow}},
};

// Builds a row that counts as listed because its price is set; the high of day is set equal to
// that price. A price of 0 or below keeps a row out of the symbol count, as the small-market cases
// show.
model::SymbolRow listed(std::string sym, double last = 10) {
    model::SymbolRow row;
    row.sym = std::move(sym);
    row.last = last;
    row.hod = last;
    return row;
}

// Sector and change are optional so that a case can leave out either one. A row with a change but
// no sector, or a sector but no change, adds nothing to the sector line.
model::SymbolRow sector_row(std::string sym, std::optional<std::string> sector, std::optional<double> chg) {
    model::SymbolRow row = listed(std::move(sym));
    row.sector = std::move(sector);
    row.chg = chg;
    return row;
}

// The leaders line ranks rows by dvol, but only among rows whose price is above 0, so `last`
// matters here as much as `dvol`.
model::SymbolRow dollar_row(std::string sym, double last, double dvol) {
    model::SymbolRow row = listed(std::move(sym), last);
    row.dvol = dvol;
    return row;
}

// Any hodc above 0 counts toward HOD Breaks, whatever the price, and hodc also ranks the Top:
// list.
model::SymbolRow hod_row(std::string sym, double last, std::uint32_t hodc) {
    model::SymbolRow row = listed(std::move(sym), last);
    row.hodc = hodc;
    return row;
}

// Loads the rows as one snapshot into a fresh App. With `connected` set, the feed is marked opened
// at the default time point, so the status line reads Connected rather than Disconnected.
model::App summary_app_with(std::vector<model::SymbolRow> rows, bool connected = false) {
    model::App app = model::App::create(50);
    model::apply_snapshot(app, std::move(rows));
    if (connected) model::feed_opened(app.feed, {});
    return app;
}

// Draws the panel into a buffer of exactly its own size at the origin, using the render_summary
// overload without a time. The feed-status test passes a time instead.
tui::Buffer draw_summary(const model::App& app, std::uint16_t width = 80, std::uint16_t height = 6) {
    tui::Buffer buffer = tui::Buffer::empty(tui::Rect{0, 0, width, height});
    render_summary(app, tui::Rect{0, 0, width, height}, buffer);
    return buffer;
}

// Each mask character is the style letter of the cell in that column, and a space means no style.
// For example, 'L' marks a bold white leader symbol and 'Y' a bold yellow one.
testing::AssertionResult line_styled(const tui::Buffer& buffer, std::uint16_t y, std::string_view mask) {
    return test_support::styled_as(buffer, y, panel_styles, {mask});
}

// With no rows, each data line falls back to a dark grey placeholder and every count is 0.
TEST(SummaryViewTest, NoRowsWhileDisconnected) {
    tui::Buffer buffer = draw_summary(summary_app_with({}));
    EXPECT_TRUE(test_support::shows_lines(
        buffer, {
                    "┌ Korvelle Scanner ────────────────────────────────────────────────────────────┐",
                    "│● Disconnected 0 s  │  0 symbols  │  ▲ 0  ▼ 0  ─ 0                            │",
                    "│Sectors:  no data                                                             │",
                    "│$ Leaders:  no data                                                           │",
                    "│HOD Breaks:  0 symbols                                                        │",
                    "└──────────────────────────────────────────────────────────────────────────────┘",
                }));
    // Border, title and every default segment set no style at all.
    EXPECT_TRUE(line_styled(buffer, 0, ""));
    // While disconnected the dot at column 1 is red. Only the three counts with their arrows are
    // coloured: up green, down red, flat dark grey. The symbol count and the separators carry no
    // style.
    EXPECT_TRUE(line_styled(buffer, 1, " r                                    ggg  rrr  ddd"));
    // A line with nothing to show styles its label and the placeholder together: 17 cells for
    // "Sectors:  no data".
    EXPECT_TRUE(line_styled(buffer, 2, " ddddddddddddddddd"));
    EXPECT_TRUE(line_styled(buffer, 3, " ddddddddddddddddddd"));
    // With no new highs only the 13-cell label is grey. The "0 symbols" count is unstyled and no
    // Top: list follows.
    EXPECT_TRUE(line_styled(buffer, 4, " ddddddddddddd"));
    EXPECT_TRUE(line_styled(buffer, 5, ""));
}

// 412 listed rows, 230 up, 151 down; three sectors worth showing and a fourth
// that ranks below them; 17 rows with new highs; a huge dollar volume on a row
// without a price, which is no leader.
model::App typical_market() {
    std::vector<model::SymbolRow> rows;
    // ABCD leads every line: it has the largest change in Technology, the largest priced dollar
    // volume and the most new highs (9).
    model::SymbolRow abcd = sector_row("ABCD", "Technology", 3.0);
    abcd.dvol = 812.3e6;
    abcd.hodc = 9;
    model::SymbolRow efg = sector_row("EFG", "Energy", -1.9);
    efg.dvol = 655e6;
    efg.hodc = 7;
    // HIJK ties EFG at 7 new highs. Together with ABCD's 3.0 it gives Technology a mean of (3.0 +
    // 1.8) / 2 = 2.4.
    model::SymbolRow hijk = sector_row("HIJK", "Technology", 1.8);
    hijk.dvol = 94e3;
    hijk.hodc = 7;
    model::SymbolRow lmn = sector_row("LMN", "Consumer Cyclical", 0.7);
    lmn.dvol = 90e3;
    // Utilities at 0.5 is the fourth sector by magnitude, behind Consumer Cyclical at 0.7, so it
    // is left off the sector line.
    model::SymbolRow opq = sector_row("OPQ", "Utilities", 0.5);
    opq.dvol = 5e3;
    // A 2e9 dollar volume would lead, but a price of 0 keeps ZERO off the leaders and out of the
    // 412 symbols. It has no change, so neither the up nor the down count holds it.
    model::SymbolRow unpriced = dollar_row("ZERO", 0, 2e9);
    rows = {abcd, efg, hijk, lmn, opq, unpriced};
    // 407 more listed rows without a sector: 226 up, 150 down, 31 flat (some
    // at exactly 0, some without a change), 14 of them with a few new highs.
    for (int i = 0; i < 407; ++i) {
        // Every filler row is priced at 2 with a dollar volume from 1000 to 1406, all below LMN's
        // 90e3, so none of them reaches the leaders.
        model::SymbolRow row = dollar_row("F" + std::to_string(i), 2, 1000 + i);
        // Rows with i below 226 rise, 226 to 375 fall (150), 376 to 389 sit at exactly 0 (14), and
        // 390 to 406 have no change (17). Adding the four named rises and EFG's fall gives 230 up,
        // 151 down and 412 − 230 − 151 = 31 flat.
        if (i < 226) {
            row.chg = 1.0;
        } else if (i < 376) {
            row.chg = -1.0;
        } else if (i < 390) {
            row.chg = 0.0;
        }
        // Here hodc runs 1 to 6 over the first 14 rows, always below the 7 of EFG and HIJK. With
        // the three named rows that makes 17 rows with new highs.
        if (i < 14) row.hodc = 1 + static_cast<std::uint32_t>(i % 6);
        rows.push_back(std::move(row));
    }
    return summary_app_with(std::move(rows), true);
}

TEST(SummaryViewTest, TypicalMarket) {
    tui::Buffer buffer = draw_summary(typical_market());
    // EFG and HIJK share second place, in either order.
    const bool hijk_second = buffer.line_text(4).find("HIJK 7x  EFG 7x") != std::string::npos;
    EXPECT_TRUE(test_support::shows_lines(
        buffer, {
                    "┌ Korvelle Scanner ────────────────────────────────────────────────────────────┐",
                    "│● Connected  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31                            │",
                    "│Sectors:  Technology +2.4%  ·  Energy -1.9%  ·  Consumer Cy… +0.7%            │",
                    "│$ Leaders:  ABCD $812.3M  ·  EFG $655.0M  ·  HIJK $94K                        │",
                    hijk_second ? "│HOD Breaks:  17 symbols  ·  Top: ABCD 9x  HIJK 7x  EFG 7x                     │"
                                : "│HOD Breaks:  17 symbols  ·  Top: ABCD 9x  EFG 7x  HIJK 7x                     │",
                    "└──────────────────────────────────────────────────────────────────────────────┘",
                }));
    // Connected turns the dot green. The count masks sit further right than in the empty market
    // because "412 symbols" and the larger counts are wider.
    EXPECT_TRUE(line_styled(buffer, 1, " g                               ggggg  rrrrr  dddd"));
    // Each sector figure, such as "+2.4%", is coloured by its sign over its five cells. The names
    // and the separators carry no style.
    EXPECT_TRUE(line_styled(buffer, 2, " dddddddddd           ggggg            rrrrr                  ggggg"));
    // Only each leader's symbol is bold white; the dollar amounts after it are unstyled.
    EXPECT_TRUE(line_styled(buffer, 3, " ddddddddddddLLLL             LLL             LLLL"));
    // In the HOD line each symbol is bold yellow, and its count, together with the space before
    // it, is plain yellow.
    EXPECT_TRUE(line_styled(buffer, 4,
                            hijk_second ? " ddddddddddddd                    YYYYyyy  YYYYyyy  YYYyyy"
                                        : " ddddddddddddd                    YYYYyyy  YYYyyy  YYYYyyy"));
}

// The panel summarises every row whatever the tab, search, scroll or max_rows, so the drawing must
// match the earlier one cell for cell.
TEST(SummaryViewTest, ViewStateDoesNotChangeThePanel) {
    model::App app = typical_market();
    tui::Buffer before = draw_summary(app);
    // A tab and a search that list nothing, a scroll offset far past the end
    // and no room for any row in a tab.
    app.view.tab = 2;
    app.view.search = "NOTHING MATCHES";
    app.view.search_mode = true;
    app.view.scroll = 1000;
    app.max_rows = 0;
    tui::Buffer after = draw_summary(app);
    EXPECT_TRUE(test_support::same_screen(after, before));
    EXPECT_EQ(after.line_text(1), "│● Connected  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31                            │");
}

TEST(SummaryViewTest, LinesFromSmallMarkets) {
    struct Case {
        const char* name;
        std::vector<model::SymbolRow> rows;
        std::uint16_t y;   // 1 to 4
        std::string line;  // the line, and beneath it its styles
        std::string styles;
    };
    // Each case draws an 80 by 6 panel of a disconnected App and checks one line by y, along with
    // its mask. Sectors rank by the absolute value of their mean, so Energy at -3.0 comes before
    // Technology at +2.0, and at most three are kept. "Tech" and "tech" are grouped apart. An
    // empty name forms its own sector and prints as nothing before its figure.
    const std::vector<Case> cases = {
        {"flat count floors at 0 when changed rows have no price",
         {[] {
              // Unpriced rows still count as up or down but not as symbols. Here 0 − 1 − 1 would
              // go negative, so the flat count is held at 0.
              model::SymbolRow r = listed("A", 0);
              r.chg = 1.5;
              return r;
          }(),
          [] {
              model::SymbolRow r = listed("B", 0);
              r.chg = -2.0;
              return r;
          }()},
         1,
         "│● Disconnected 0 s  │  0 symbols  │  ▲ 1  ▼ 1  ─ 0                            │",
         " r                                    ggg  rrr  ddd"},
        {"absent and zero changes are flat; a negative price is not listed but counts down",
         {sector_row("A", std::nullopt, std::nullopt), sector_row("B", std::nullopt, 0.0),
          sector_row("C", std::nullopt, 1.0),
          [] {
              // D's price of -1 keeps it out of the 3 symbols, yet its fall still counts as down,
              // so flat is 3 − 1 − 1 = 1.
              model::SymbolRow r = listed("D", -1);
              r.chg = -1.0;
              return r;
          }()},
         1,
         "│● Disconnected 0 s  │  3 symbols  │  ▲ 1  ▼ 1  ─ 1                            │",
         " r                                    ggg  rrr  ddd"},
        {"no sector with a change, and changes without a sector",
         {sector_row("A", "Technology", std::nullopt), sector_row("B", std::nullopt, 2.0)},
         2,
         "│Sectors:  no data                                                             │",
         " ddddddddddddddddd"},
        {"the magnitude ranks, not the sign",
         {sector_row("A", "Technology", 2.0), sector_row("B", "Energy", -3.0)},
         2,
         "│Sectors:  Energy -3.0%  ·  Technology +2.0%                                   │",
         " dddddddddd       rrrrr                ggggg"},
        {"only the three largest of four",
         {sector_row("A", "Alpha", 1.0), sector_row("B", "Bravo", -4.0), sector_row("C", "Charlie", 2.0),
          sector_row("D", "Delta", 3.0)},
         2,
         "│Sectors:  Bravo -4.0%  ·  Delta +3.0%  ·  Charlie +2.0%                       │",
         " dddddddddd      rrrrr           ggggg             ggggg"},
        {"names are grouped by exact bytes; an empty name is a sector",
         {sector_row("A", "Tech", 1.0), sector_row("B", "tech", -2.0), sector_row("C", "", 0.5),
          sector_row("D", "Tech", 1.0)},
         2,
         "│Sectors:  tech -2.0%  ·  Tech +1.0%  ·   +0.5%                                │",
         " dddddddddd     rrrrr          ggggg      ggggg"},
        {"names wider than 12 cells end in \"…\"; 12 cells stay whole",
         {sector_row("A", "Communication Services", 2.0), sector_row("B", "Conglomerate", -1.0)},
         2,
         "│Sectors:  Communicati… +2.0%  ·  Conglomerate -1.0%                           │",
         " dddddddddd             ggggg                  rrrrr"},
        {"the cut counts cells, not bytes, and never splits a character",
         // 11 characters in 14 bytes stay whole; 18 end in "…" after 11.
         {sector_row("A", "Électricité", 1.0), sector_row("B", "Télécommunications", -0.5)},
         2,
         "│Sectors:  Électricité +1.0%  ·  Télécommuni… -0.5%                            │",
         " dddddddddd            ggggg                  rrrrr"},
        {"past a few dozen sectors the sums keep grouping by name",
         [] {
             // 40 sectors of two rows each, so lookups of sectors met before and
             // after the switch to the hashed index both happen.
             std::vector<model::SymbolRow> rows;
             for (int i = 0; i < 40; ++i) {
                 // Sector 39 averages (4 + 5) / 2 = 4.5, Sector 35 (-2 − 4) / 2 = -3.0 and Sector
                 // 0 (2.0 + 2.2) / 2 = 2.1. The other 37 sectors sit at 0.1, so those three lead
                 // only if both rows of each sector land in the same sum.
                 const double first = i == 39 ? 4.0 : i == 35 ? -2.0 : i == 0 ? 2.0 : 0.1;
                 const double second = i == 39 ? 5.0 : i == 35 ? -4.0 : i == 0 ? 2.2 : 0.1;
                 const std::string sector = "Sector " + std::to_string(i);
                 rows.push_back(sector_row("A" + std::to_string(i), sector, first));
                 rows.push_back(sector_row("B" + std::to_string(i), sector, second));
             }
             return rows;
         }(),
         2, "│Sectors:  Sector 39 +4.5%  ·  Sector 35 -3.0%  ·  Sector 0 +2.1%              │",
         " dddddddddd          ggggg               rrrrr              ggggg"},
        {"a small negative mean keeps its sign",
         {sector_row("A", "Energy", -0.04)},
         2,
         "│Sectors:  Energy -0.0%                                                        │",
         " dddddddddd       rrrrr"},
        {"a small positive mean",
         {sector_row("A", "Energy", 0.04)},
         2,
         "│Sectors:  Energy +0.0%                                                        │",
         " dddddddddd       ggggg"},
        {"a zero mean",
         {sector_row("A", "Energy", 1.5), sector_row("B", "Energy", -1.5)},
         2,
         "│Sectors:  Energy +0.0%                                                        │",
         " dddddddddd       wwwww"},
        {"a negative zero mean",
         {sector_row("A", "Energy", -0.0)},
         2,
         "│Sectors:  Energy +0.0%                                                        │",
         " dddddddddd       wwwww"},
        {"the unit is chosen before rounding",
         {dollar_row("A", 1, 999'999), dollar_row("B", 1, 1'000'000)},
         3,
         "│$ Leaders:  B $1.0M  ·  A $1000K                                              │",
         " ddddddddddddL           L"},
        {"only rows with a positive price lead",
         {dollar_row("A", 0, 9e9), dollar_row("B", -1, 8e9), dollar_row("C", 0.01, 10)},
         3,
         "│$ Leaders:  C $10                                                             │",
         " ddddddddddddL"},
        {"only the three largest dollar volumes of four",
         {dollar_row("A", 1, 1e6), dollar_row("B", 1, 4e6), dollar_row("C", 1, 2e6), dollar_row("D", 1, 3e6)},
         3,
         "│$ Leaders:  B $4.0M  ·  D $3.0M  ·  C $2.0M                                   │",
         " ddddddddddddL           L           L"},
        {"no row with a positive price",
         {dollar_row("A", 0, 5e6)},
         3,
         "│$ Leaders:  no data                                                           │",
         " ddddddddddddddddddd"},
        {"new highs count on rows without a price too",
         {hod_row("A", 0, 2), hod_row("B", 5, 0)},
         4,
         "│HOD Breaks:  1 symbols  ·  Top: A 2x                                          │",
         " ddddddddddddd                   Yyyy"},
        {"no new highs: no lead-in and no mark",
         {hod_row("A", 5, 0)},
         4,
         "│HOD Breaks:  0 symbols                                                        │",
         " ddddddddddddd"},
        {"a long symbol is cut to 12 cells, so the leaders after it keep their places",
         {dollar_row(std::string(150, 'X'), 1, 9e9), dollar_row("EFG", 1, 655e6), dollar_row("HIJK", 1, 94e3)},
         3,
         "│$ Leaders:  XXXXXXXXXXX… $9.0B  ·  EFG $655.0M  ·  HIJK $94K                  │",
         " ddddddddddddLLLLLLLLLLLL           LLL             LLLL"},
        {"a long symbol keeps the Top: list",
         {hod_row(std::string(150, 'X'), 1, 9), hod_row("EFG", 1, 8), hod_row("HIJK", 1, 7)},
         4,
         "│HOD Breaks:  3 symbols  ·  Top: XXXXXXXXXXX… 9x  EFG 8x  HIJK 7x              │",
         " ddddddddddddd                   YYYYYYYYYYYYyyy  YYYyyy  YYYYyyy"},
        {"an invisible character in a symbol shows",
         {dollar_row("AAPL", 190.5, 3e6), dollar_row("AAPL\u200b", 12, 2e6)},
         3,
         "│$ Leaders:  AAPL $3.0M  ·  AAPL� $2.0M                                        │",
         " ddddddddddddLLLL           LLLLL"},
        {"a bidirectional override in a sector shows and reorders nothing",
         {sector_row("A", "Tech\u202enology", 1.0)},
         2,
         "│Sectors:  Tech�nology +1.0%                                                   │",
         " dddddddddd            ggggg"},
        {"a mean whose sum would overflow",
         {sector_row("A", "Crypto", 1.7e308), sector_row("B", "Crypto", 1.7e308)},
         2,
         "│Sectors:  Crypto +2e308%                                                      │",
         " dddddddddd       ggggggg"},
        {"overflowing sums of both signs",
         {sector_row("A", "Crypto", 1.7e308), sector_row("B", "Crypto", 1.7e308), sector_row("C", "Crypto", -1.7e308),
          sector_row("D", "Crypto", -1.7e308)},
         2,
         "│Sectors:  Crypto +0.0%                                                        │",
         " dddddddddd       wwwww"},
    };
    // Dollar amounts pick their unit from the raw value. So 999,999 falls under K and rounds to
    // "$1000K", while 1,000,000 reads "$1.0M". K shows no decimal, M and B show one, and amounts
    // under 1000 print whole, as "$10".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sign and colour of a mean come from its unrounded value. -0.04 reads "-0.0%" in red
        // and 0.04 reads "+0.0%" in green. An exact 0, whether from 1.5 and -1.5 or from -0.0,
        // reads "+0.0%" in white. Two changes of 1.7e308 still give a finite mean shown as
        // "+2e308%", and four of both signs give a zero mean.
        tui::Buffer buffer = draw_summary(summary_app_with(c.rows));
        EXPECT_EQ(buffer.line_text(c.y), c.line);
        // Names and symbols wider than 12 cells are cut to 11 cells plus "…", so a 150-character
        // symbol takes the same room as any other. A zero-width or bidirectional control character
        // is drawn as one visible cell, so "AAPL" plus one such character spans 5 styled cells.
        EXPECT_TRUE(line_styled(buffer, c.y, c.styles));
    }
}

// The status line is a view of the feed's condition: the feed path's changes,
// each at its time, in; the status at a later time out. While connected it
// says how old the figures are (from 30 seconds, in Yellow) and how many
// messages of the connection lost rows (in Yellow); while disconnected since
// when, how old the figures were already, and why and when the next try
// comes, or how long the attempt under way has run; every other item keeps
// its text, in the same order, as far as it fits whole.
TEST(SummaryViewTest, StatusIsAViewOfTheFeedsConditionAtTheTime) {
    using namespace std::chrono_literals;
    using model::FeedStatus;
    using Duration = std::chrono::steady_clock::duration;
    // Every event and every drawing time is an offset from this default time point, so each case
    // reads as a timeline.
    const model::TimePoint t0{};
    // A change of the feed's condition at a time after t0.
    struct Event {
        // Events are applied to app.feed at t0 plus `at`, in the order listed, so a drop followed
        // by a failure at the same offset stays in that order.
        Duration at;
        std::function<void(FeedStatus&, model::TimePoint)> change;
    };
    const auto begun = [](Duration at) { return Event{at, model::feed_attempt_begun}; };
    const auto opened = [](Duration at) { return Event{at, model::feed_opened}; };
    const auto rows_at = [](Duration at) { return Event{at, model::feed_rows_applied}; };
    // feed_rows_lost takes no time, so the event calls it once per message. The total shows as "·
    // N rejected" until a new connection opens.
    const auto lost = [](Duration at, int messages) {
        return Event{at, [messages](FeedStatus& f, model::TimePoint) {
                         for (int i = 0; i < messages; ++i) model::feed_rows_lost(f);
                     }};
    };
    const auto dropped = [](Duration at) { return Event{at, model::feed_connection_lost}; };
    // Every failure is given a 5 s pause before the next try, and the "next try in" figures count
    // down from that pause.
    const auto failed = [](Duration at, std::string words) {
        return Event{at,
                     [words](FeedStatus& f, model::TimePoint now) { model::feed_attempt_ended(f, words, 5s, now); }};
    };
    // `line` is the whole status row at 80 columns. A quiet or rejected note turns the whole
    // status segment yellow, dot included.
    struct Case {
        std::vector<Event> events;
        Duration now;
        std::string line;
        std::string styles;
    };
    // Quiet age runs from the later of the last rows and the opening. With rows at 2 s, 31.999 s
    // gives 29.999 s and shows nothing, while 32 s shows 30 s. After an opening at 10 s with rows
    // at 1 s, 129 s gives 119 s. From 120 s ages read in whole minutes rounded down, so 7199 s
    // reads 119 min, and 1000 h reads in hours.
    const Case cases[] = {
        // Connected and fresh.
        {{begun(0s), opened(1s), rows_at(2s)},
         31s + 999ms,
         "│● Connected  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31                            │",
         " g                               ggggg  rrrrr  dddd"},
        // The rows 30 seconds old or more, counted from the opening when later.
        {{begun(0s), opened(1s), rows_at(2s)},
         32s,
         "│● Connected (quiet 30 s)  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31               │",
         " yyyyyyyyyyyyyyyyyyyyyyyy                     ggggg  rrrrr  dddd"},
        {{begun(0s), rows_at(1s), dropped(2s), begun(3s), opened(10s)},
         10s + 119s,
         "│● Connected (quiet 119 s)  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31              │",
         " yyyyyyyyyyyyyyyyyyyyyyyyy                     ggggg  rrrrr  dddd"},
        {{begun(0s), opened(0s)},
         120s,
         "│● Connected (quiet 2 min)  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31              │",
         " yyyyyyyyyyyyyyyyyyyyyyyyy                     ggggg  rrrrr  dddd"},
        {{begun(0s), opened(0s)},
         7199s,
         "│● Connected (quiet 119 min)  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31            │",
         " yyyyyyyyyyyyyyyyyyyyyyyyyyy                     ggggg  rrrrr  dddd"},
        {{begun(0s), opened(0s)},
         1000h,
         "│● Connected (quiet 1000 h)  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31             │",
         " yyyyyyyyyyyyyyyyyyyyyyyyyy                     ggggg  rrrrr  dddd"},
        // Messages of the connection that lost rows; a new connection counts afresh.
        {{begun(0s), opened(0s), lost(1s, 12), rows_at(2s)},
         3s,
         "│● Connected · 12 rejected  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31              │",
         " yyyyyyyyyyyyyyyyyyyyyyyyy                     ggggg  rrrrr  dddd"},
        {{begun(0s), opened(0s), lost(1s, 3)},
         47s,
         "│● Connected (quiet 47 s) · 3 rejected  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31  │",
         " yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy                     ggggg  rrrrr  dddd"},
        {{begun(0s), opened(0s), lost(1s, 3), dropped(2s), failed(2s, "connection dropped"), begun(7s), opened(7s),
          rows_at(8s)},
         9s,
         "│● Connected  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31                            │",
         " g                               ggggg  rrrrr  dddd"},
        // The first attempt under way: it says so after a second.
        {{begun(0s)},
         999ms,
         "│● Disconnected 0 s  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31                     │",
         " r                                      ggggg  rrrrr  dddd"},
        {{begun(0s)},
         7s,
         "│● Disconnected 7 s · connecting 7 s  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31    │",
         " r                                                       ggggg  rrrrr  dddd"},
        // Waiting to try again, the count rounded up.
        {{begun(0s), failed(44s + 500ms, "connection refused")},
         47s,
         "│● Disconnected 47 s · connection refused · next try in 3 s  │  412 symbols    │",
         " r"},
        // The pause over, the attempt not yet begun.
        {{begun(0s), failed(42s, "connection refused")},
         47s + 20ms,
         "│● Disconnected 47 s · connection refused · next try in 0 s  │  412 symbols    │",
         " r"},
        // An attempt under way after a failed one: the old reason is gone.
        {{begun(0s), failed(10s, "connection refused"), begun(15s)},
         15s + 500ms,
         "│● Disconnected 15 s  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31                    │",
         " r                                       ggggg  rrrrr  dddd"},
        {{begun(0s), failed(10s, "connection refused"), begun(15s)},
         200s,
         "│● Disconnected 3 min · connecting 3 min  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31│",
         " r                                                           ggggg  rrrrr  dddd"},
        // Down since the connection was lost, over all the attempts after it.
        {{begun(0s), opened(1s), rows_at(100s), dropped(110s), failed(110s, "connection dropped"), begun(115s),
          failed(116s, "connection refused")},
         118s,
         "│● Disconnected 8 s · connection refused · next try in 3 s  │  412 symbols     │",
         " r"},
        // Figures that had stopped coming before the connection went.
        {{begun(0s), opened(1s), rows_at(2s), dropped(122s), failed(122s, "connection dropped")},
         124s,
         "│● Disconnected 2 s · figures 2 min old · connection dropped · next try in 3 s │",
         " r"},
        {{begun(0s), opened(1s), rows_at(2s), dropped(31s), failed(31s, "connection dropped")},
         32s,
         "│● Disconnected 1 s · connection dropped · next try in 4 s  │  412 symbols     │",
         " r"},
        // No figures yet: nothing to date.
        {{begun(0s), opened(0s), dropped(60s), failed(60s, "closed by the server")},
         61s,
         "│● Disconnected 1 s · closed by the server · next try in 4 s  │  412 symbols   │",
         " r"},
        // Too long for the line: cut with "…", the most important words kept.
        {{begun(0s), opened(1s), rows_at(2s), dropped(3h), failed(3h, "closed by the server 1001 \"restart\"")},
         3h + 2s,
         "│● Disconnected 2 s · figures 3 h old · closed by the server 1001 \"restart\" · …│",
         " r"},
        {{begun(0s), failed(3h, "closed by the server 4000 \"maintenance window, back in ten minutes\"")},
         3h + 1s,
         "│● Disconnected 3 h · closed by the server 4000 \"maintenance window, back in t…│",
         " r"},
    };
    // Drawn once as the reference for the sector line, which no feed change should alter.
    const model::App market = typical_market();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from a fresh market so that the feed changes of one case never carry
        // over into the next.
        model::App app = typical_market();
        // While disconnected, the time runs from the first attempt or, after a lost connection,
        // from the loss. A drop at 110 s drawn at 118 s reads 8 s, across the attempt at 115 s.
        // "connecting N s" appears once the attempt under way has run for a second, and a new
        // attempt clears the reason left by the previous failure.
        for (const Event& event : c.events) event.change(app.feed, t0 + event.at);
        tui::Buffer buffer = tui::Buffer::empty(tui::Rect{0, 0, 80, 6});
        // The next try rounds up. A failure at 44.5 s with the 5 s pause is due at 49.5 s, so at
        // 47 s the 2.5 s left read 3 s. A failure at 42 s is due at 47 s, and 20 ms past that the
        // line reads 0 s rather than a negative count.
        render_summary(app, tui::Rect{0, 0, 80, 6}, buffer, t0 + c.now);
        // The figures' age is taken at the moment of the loss. Rows at 2 s and a drop at 122 s
        // read "figures 2 min old". A drop at 31 s leaves them only 29 s old, so nothing shows,
        // even though 30 s have passed by 32 s. With no rows ever applied there is no figures item
        // at all.
        EXPECT_EQ(buffer.line_text(1), c.line);
        // When the status alone overflows, it is cut with "…" in the last inner cell and the later
        // segments are left out, so the mask holds only the red dot.
        EXPECT_TRUE(line_styled(buffer, 1, c.styles));
        EXPECT_EQ(buffer.line_text(2), draw_summary(market).line_text(2)) << "the other lines stay as they are";
    }
}

// TRI leads with 5, and TWO and FOR tie at 3 in either order. ONE at 1 is left off the list but
// still counts among the 4 symbols.
TEST(SummaryViewTest, HodLeadersAreTheThreeLargestCounts) {
    tui::Buffer buffer = draw_summary(
        summary_app_with({hod_row("ONE", 1, 1), hod_row("TWO", 1, 3), hod_row("TRI", 1, 5), hod_row("FOR", 1, 3)}));
    const std::string line = buffer.line_text(4);
    EXPECT_TRUE(line == "│HOD Breaks:  4 symbols  ·  Top: TRI 5x  TWO 3x  FOR 3x                        │" ||
                line == "│HOD Breaks:  4 symbols  ·  Top: TRI 5x  FOR 3x  TWO 3x                        │")
        << line;
}

TEST(SummaryViewTest, NarrowPanelShowsOnlyWholeItems) {
    model::SymbolRow row = sector_row("A", "Technology", 1.0);
    row.dvol = 5e6;
    row.hodc = 2;
    model::App app = summary_app_with({row}, true);
    // The panel sits inside a larger frame, 3 columns in and 2 rows down.
    tui::Buffer buffer = tui::Buffer::empty(tui::Rect{0, 0, 32, 9});
    // The panel is drawn at column 3, row 2 of a 32 by 9 buffer. Every cell outside its 24 by 6
    // rectangle must stay blank.
    render_summary(app, tui::Rect{3, 2, 24, 6}, buffer);
    // The panel has 22 inner columns. "Technology +1.0%" needs 16 cells after the 10-cell label
    // but only 12 remain, so Sectors shows its label alone. "HOD Breaks:  1 symbols" fills all 22
    // cells, so no Top: list follows. After "● Connected" the next status segment would need 25
    // cells in all.
    tui::Buffer expected = tui::Buffer::from_lines({
        "                                ",
        "                                ",
        "   ┌ Korvelle Scanner ────┐     ",
        "   │● Connected           │     ",
        "   │Sectors:              │     ",
        "   │$ Leaders:  A $5.0M   │     ",
        "   │HOD Breaks:  1 symbols│     ",
        "   └──────────────────────┘     ",
        "                                ",
    });
    // Expected styles use buffer coordinates, and the inner area starts at column 4, row 3. The
    // green dot therefore sits at (4, 3) and the leader "A" at column 4 + 12 = 16.
    expected.set_style(tui::Rect{4, 3, 1, 1}, panel_styles.at('g'));
    expected.set_style(tui::Rect{4, 4, 10, 1}, panel_styles.at('d'));
    expected.set_style(tui::Rect{4, 5, 12, 1}, panel_styles.at('d'));
    expected.set_style(tui::Rect{16, 5, 1, 1}, panel_styles.at('L'));
    expected.set_style(tui::Rect{4, 6, 13, 1}, panel_styles.at('d'));
    EXPECT_TRUE(test_support::same_screen(buffer, expected));

    // Narrower than the title: it is cut at the right corner. A line's label
    // is cut too, being the one thing left to show; the status with "…".
    tui::Buffer tiny = draw_summary(app, 12);
    // At 12 columns only 10 inner cells remain. The title is cut at the right corner and the
    // status is cut to 9 cells plus "…".
    EXPECT_EQ(tiny.line_text(0), "┌ Korvelle ┐");
    EXPECT_EQ(tiny.line_text(1), "│● Connect…│");
    // The leaders label fills the 10 cells exactly, with its trailing spaces dropped.
    EXPECT_EQ(tiny.line_text(3), "│$ Leaders:│");
}

// Each line ends with its last item that fits whole, never with part of a
// name or a figure, and never skips an item to show a later one.
TEST(SummaryViewTest, NarrowPanelLeavesOutItemsThatWouldBeCut) {
    model::SymbolRow wesa = sector_row("WESA", "Technology", 5.1);
    wesa.dvol = 1283.4e6;
    wesa.hodc = 24;
    model::SymbolRow tlnr = sector_row("TLNR", "Communication Services", -1.1);
    tlnr.dvol = 848.8e6;
    // A count of 1234567 new highs is wider than the usual "24x" and reads "1.2Mx" in the Top:
    // list.
    tlnr.hodc = 1234567;
    model::SymbolRow corp = sector_row("CORP", "Healthcare", 0.04);
    corp.dvol = 559.3e6;
    model::App app = summary_app_with({wesa, tlnr, corp}, true);

    struct Case {
        std::uint16_t width;  // the panel's, borders included
        std::string line;     // the leaders line
    };
    // Widths on the leaders line: the label is 12 cells, "WESA $1.3B" 10, each "  ·  " 5 and each
    // later leader 12. The three leaders need 56 inner cells (width 58), two need 39 (width 41)
    // and one needs 22 (width 24). One column less drops the last item entirely.
    const std::vector<Case> cases = {
        {100, "│$ Leaders:  WESA $1.3B  ·  TLNR $848.8M  ·  CORP $559.3M                                          │"},
        {60, "│$ Leaders:  WESA $1.3B  ·  TLNR $848.8M  ·  CORP $559.3M  │"},
        {58, "│$ Leaders:  WESA $1.3B  ·  TLNR $848.8M  ·  CORP $559.3M│"},
        {57, "│$ Leaders:  WESA $1.3B  ·  TLNR $848.8M                │"},
        {41, "│$ Leaders:  WESA $1.3B  ·  TLNR $848.8M│"},
        {40, "│$ Leaders:  WESA $1.3B                │"},
        {24, "│$ Leaders:  WESA $1.3B│"},
        {23, "│$ Leaders:           │"},
    };
    // At 40 columns the status "● Connected  │  3 symbols  │  ▲ 2  ▼ 1" fills exactly 38 cells, so
    // "─ 0" is left out rather than cut. The sector line stops after Technology and the HOD line
    // stops before Top:.
    for (const Case& c : cases) {
        EXPECT_EQ(draw_summary(app, c.width).line_text(3), c.line) << c.width << " columns";
    }

    // At 40 columns every line ends on a whole item.
    EXPECT_TRUE(test_support::shows_lines(draw_summary(app, 40), {
                                                                     "┌ Korvelle Scanner ────────────────────┐",
                                                                     "│● Connected  │  3 symbols  │  ▲ 2  ▼ 1│",
                                                                     "│Sectors:  Technology +5.1%            │",
                                                                     "│$ Leaders:  WESA $1.3B                │",
                                                                     "│HOD Breaks:  2 symbols                │",
                                                                     "└──────────────────────────────────────┘",
                                                                 }));
    // Wide enough for the leaders of new highs; a count too long for its
    // column reads as in the table.
    EXPECT_EQ(draw_summary(app, 60).line_text(4), "│HOD Breaks:  2 symbols  ·  Top: TLNR 1.2Mx  WESA 24x      │");
}

TEST(SummaryViewTest, ShortPanelDrawsOnlyTheLinesThatFit) {
    model::App app = typical_market();
    // Height 4 leaves two inner rows, so only the status and sector lines are drawn above the
    // bottom border.
    EXPECT_TRUE(test_support::shows_lines(
        draw_summary(app, 80, 4),
        {
            "┌ Korvelle Scanner ────────────────────────────────────────────────────────────┐",
            "│● Connected  │  412 symbols  │  ▲ 230  ▼ 151  ─ 31                            │",
            "│Sectors:  Technology +2.4%  ·  Energy -1.9%  ·  Consumer Cy… +0.7%            │",
            "└──────────────────────────────────────────────────────────────────────────────┘",
        }));
    // Height 2 leaves room for the two borders alone.
    EXPECT_TRUE(test_support::shows_lines(
        draw_summary(app, 80, 2),
        {
            "┌ Korvelle Scanner ────────────────────────────────────────────────────────────┐",
            "└──────────────────────────────────────────────────────────────────────────────┘",
        }));

    // An empty rectangle draws nothing.
    tui::Buffer frame = tui::Buffer::empty(tui::Rect{0, 0, 10, 3});
    // A zero-size rectangle at (2, 1) must leave the buffer exactly as it was.
    render_summary(app, tui::Rect{2, 1, 0, 0}, frame);
    EXPECT_TRUE(test_support::same_screen(frame, tui::Buffer::empty(tui::Rect{0, 0, 10, 3})));
}

}  // namespace

}  // namespace tv::view
