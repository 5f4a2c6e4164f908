/*
 * Tests the selection of rows to list from an App: get_rows, count_rows, get_rows_window and
 * RankScan. Rows are kept by the tab's filter, a positive price and the search, ordered by an
 * optional column sort and the tab's key, then cut at max_rows. Fixed cases pin each tab's filter
 * and order, search matching, cutting and the order of ties. The last test compares every entry
 * point with reference_rows, a plain filter, stable sort and cut over random rows, across every
 * tab, search, column sort, window and block-wise scan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/app.hpp"
#include "model/get_rows.hpp"
#include "model/tabs.hpp"
#include "model/upper_case.hpp"

namespace tv::model {

namespace {

// Keeps the list order so comparisons check order as well as membership.
std::vector<std::string> symbols(const std::vector<SymbolRow>& rows) {
    std::vector<std::string> out;
    for (const SymbolRow& row : rows) {
        out.push_back(row.sym);
    }
    return out;
}

// The snapshot stores the rows before the tab is chosen. The default max_rows of 50 exceeds every
// fixed case's row count, so only the cut tests cut.
App app_with(std::vector<SymbolRow> rows, std::uint64_t tab = 0, std::uint64_t max_rows = 50) {
    App app = App::create(max_rows);
    apply_snapshot(app, std::move(rows));
    app.view.tab = tab;
    return app;
}

// Every listing also checks that count_rows agrees with the number of rows get_rows returns.
std::vector<std::string> listed(const App& app) {
    std::vector<SymbolRow> rows = get_rows(app);
    EXPECT_EQ(count_rows(app), rows.size());
    return symbols(rows);
}

// The symbols of the rows in visiting order, for the ties.
std::vector<std::string> visit_order(const App& app) {
    // The map's iteration order. Expected orders of equal keys are built from it rather than from
    // the order rows were given.
    std::vector<std::string> out;
    for (const SymbolRow& row : app.rows) {
        out.push_back(row.sym);
    }
    return out;
}

TEST(Tabs, TableInIndexOrder) {
    // A label's leading digit is its index plus one.
    const char* labels[] = {"1:Volume", "2:Gainers", "3:Losers", "4:Gaps", "5:Active", "6:HOD", "7:Vol/Min", "8:All"};
    ASSERT_EQ(TABS.size(), 8u);
    for (std::size_t i = 0; i < TABS.size(); ++i) {
        EXPECT_EQ(TABS[i].label, labels[i]);
    }
}

TEST(Tabs, Filters) {
    // chg is optional. A zero, an absent or a NaN change passes neither the gainers nor the losers
    // filter.
    const SymbolRow up{.chg = 0.01};
    const SymbolRow down{.chg = -0.01};
    const SymbolRow flat{.chg = 0.0};
    const SymbolRow absent{};
    const SymbolRow not_a_number{.chg = std::nan("")};
    EXPECT_TRUE(gainers_filter(up));
    EXPECT_FALSE(gainers_filter(down) || gainers_filter(flat) || gainers_filter(absent) ||
                 gainers_filter(not_a_number));
    EXPECT_TRUE(losers_filter(down));
    EXPECT_FALSE(losers_filter(up) || losers_filter(flat) || losers_filter(absent) || losers_filter(not_a_number));
    EXPECT_TRUE(no_filter(absent));
    // A row with hodc 0 is dropped by the HOD filter.
    EXPECT_TRUE(hod_filter(SymbolRow{.hodc = 1}));
    EXPECT_FALSE(hod_filter(SymbolRow{.hodc = 0}));
}

struct TabCase {
    const char* what;
    std::uint64_t tab;
    std::vector<SymbolRow> rows;
    std::vector<std::string> expected;
};

TEST(GetRows, EachTabFiltersAndOrders) {
    // Every row is priced 1 so only the filter and the order act. In the volume tab the int64
    // extremes sort as plain integers, so min comes last. In the gap tab, magnitude orders -7
    // before 5, and an absent gap ranks as 0, after 0.5. In the HOD tab, hodc 4000000000 ranks
    // first as an unsigned value. The "All" tab orders by bytes: '9' < 'A' < 'a' < 'É', whose
    // UTF-8 first byte is above every ASCII byte.
    const TabCase cases[] = {
        {"volume, largest first, negative last",
         0,
         {{.sym = "A", .last = 1, .vol = 5},
          {.sym = "B", .last = 1, .vol = 500},
          {.sym = "C", .last = 1, .vol = -3},
          {.sym = "D", .last = 1, .vol = std::numeric_limits<std::int64_t>::max()},
          {.sym = "E", .last = 1, .vol = std::numeric_limits<std::int64_t>::min()}},
         {"D", "B", "A", "C", "E"}},
        {"gainers: strictly positive change only, largest first",
         1,
         {{.sym = "A", .last = 1, .chg = 2.5},
          {.sym = "B", .last = 1, .chg = 0.0},
          {.sym = "C", .last = 1},
          {.sym = "D", .last = 1, .chg = -4.0},
          {.sym = "E", .last = 1, .chg = 9.0},
          {.sym = "F", .last = 1, .chg = 1e-9}},
         {"E", "A", "F"}},
        {"losers: strictly negative change only, most negative first",
         2,
         {{.sym = "A", .last = 1, .chg = -2.5},
          {.sym = "B", .last = 1, .chg = 0.0},
          {.sym = "C", .last = 1},
          {.sym = "D", .last = 1, .chg = 4.0},
          {.sym = "E", .last = 1, .chg = -9.0}},
         {"E", "A"}},
        {"gaps by magnitude, absent as 0 after every non-zero gap",
         3,
         {{.sym = "ABS", .last = 1},
          {.sym = "P5", .last = 1, .gap = 5.0},
          {.sym = "M7", .last = 1, .gap = -7.0},
          {.sym = "P1", .last = 1, .gap = 0.5},
          {.sym = "M1", .last = 1, .gap = -1.0}},
         {"M7", "P5", "M1", "P1", "ABS"}},
        {"active: most trades first",
         4,
         {{.sym = "A", .last = 1, .tc = 10}, {.sym = "B", .last = 1, .tc = 30}, {.sym = "C", .last = 1, .tc = 20}},
         {"B", "C", "A"}},
        {"HOD: only rows with new highs, most first",
         5,
         {{.sym = "A", .last = 1, .hodc = 1},
          {.sym = "B", .last = 1, .hodc = 0},
          {.sym = "C", .last = 1, .hodc = 4000000000u},
          {.sym = "D", .last = 1, .hodc = 3}},
         {"C", "D", "A"}},
        {"volume per minute, largest first",
         6,
         {{.sym = "A", .last = 1, .vpm = -1}, {.sym = "B", .last = 1, .vpm = 7}, {.sym = "C", .last = 1, .vpm = 0}},
         {"B", "C", "A"}},
        {"all: ascending bytes, prefix first, digits < capitals < lower case < non-ASCII",
         7,
         {{.sym = "B", .last = 1},
          {.sym = "AAPL", .last = 1},
          {.sym = "aapl", .last = 1},
          {.sym = "AA", .last = 1},
          {.sym = "9X", .last = 1},
          {.sym = "É", .last = 1},
          {.sym = "Z", .last = 1},
          {.sym = "A", .last = 1}},
         {"9X", "A", "AA", "AAPL", "B", "Z", "aapl", "É"}},
    };
    // Each case starts from a fresh app built on its tab.
    for (const TabCase& c : cases) {
        EXPECT_EQ(listed(app_with(c.rows, c.tab)), c.expected) << c.what;
    }
}

// The price check needs last > 0. A NaN price fails because any comparison with NaN is false.
TEST(GetRows, NoPositivePriceNoListing) {
    // Each of these rows passes every filter except the price check.
    auto row = [](std::string sym, double last) {
        return SymbolRow{.sym = std::move(sym), .last = last, .chg = 0.0, .hodc = 1};
    };
    SymbolRow gainer = row("GAIN", 0.0);
    gainer.chg = 5.0;
    SymbolRow loser = row("LOSE", -1.0);
    loser.chg = -5.0;
    // GAIN and LOSE would pass their tabs' filters on their change alone, but their prices are 0
    // and -1.
    App app = app_with({row("ZERO", 0.0), row("NEG", -2.0), row("NAN", std::nan("")), gainer, loser, row("OK", 0.01)});
    for (std::uint64_t tab = 0; tab < TABS.size(); ++tab) {
        app.view.tab = tab;
        const std::vector<std::string> rows = listed(app);
        // Tabs 1 and 2 drop OK, whose change is 0.0; every other tab lists OK alone.
        const bool lists_ok = tab != 1 && tab != 2;
        EXPECT_EQ(rows, lists_ok ? std::vector<std::string>{"OK"} : std::vector<std::string>{}) << TABS[tab].label;
    }
    // "O" also matches ZERO and LOSE, but the price check still excludes them.
    app.view.search = "O";
    app.view.tab = 7;
    EXPECT_EQ(listed(app), std::vector<std::string>{"OK"});
}

// An empty map lists nothing on any tab and never fails on the sort or the cut.
TEST(GetRows, EmptyMapListsNothing) {
    App app = app_with({});
    for (std::uint64_t tab = 0; tab < TABS.size(); ++tab) {
        app.view.tab = tab;
        EXPECT_TRUE(listed(app).empty());
    }
}

struct SearchCase {
    const char* search;
    std::vector<std::string> expected;  // on tab "8:All"
};

TEST(GetRows, SearchOverSymbolsAndNames) {
    // The search is upper-cased and found as a substring in the symbol as stored, or in the
    // upper-cased name. The lower-case symbol "aapl" is therefore never found by its symbol.
    const App base = app_with(
        {
            {.sym = "AAPL", .name = "Apple Inc", .last = 1},
            {.sym = "aapl", .last = 1},                        // lower-case symbol, no name
            {.sym = "abc", .name = "Snapper Ltd", .last = 1},  // matches through its name only
            {.sym = "STR", .name = "Straße AG", .last = 1},
            {.sym = "SS", .last = 1},  // "ß" upper-cases to "SS"
            {.sym = "MSFT", .name = "Microsoft", .last = 1},
            {.sym = "ZZ", .name = "STRASSE holdings", .last = 1},
        },
        7);
    // Some cases need explaining. "ap" finds abc only through "SNAPPER LTD". "ß" becomes "SS", so
    // it matches the symbol SS and both Straße names. " " matches each name containing a space,
    // which leaves out MSFT's "Microsoft". The empty search lists all in byte order.
    const SearchCase cases[] = {
        {"", {"AAPL", "MSFT", "SS", "STR", "ZZ", "aapl", "abc"}},
        {"ap", {"AAPL", "abc"}},
        {"aapl", {"AAPL"}},
        {"AAPL", {"AAPL"}},
        {"straße", {"STR", "ZZ"}},
        {"STRASSE", {"STR", "ZZ"}},
        {"ß", {"SS", "STR", "ZZ"}},
        {"ft", {"MSFT"}},
        {"soft", {"MSFT"}},
        {"inc", {"AAPL"}},
        {" ", {"AAPL", "STR", "ZZ", "abc"}},
        {"nothing", {}},
    };
    // The base is copied for each case so that one case's search cannot leak into the next.
    for (const SearchCase& c : cases) {
        App app = base;
        app.view.search = c.search;
        EXPECT_EQ(listed(app), c.expected) << '"' << c.search << '"';
    }
}

// The search matches the texts as the screen draws them: each control or
// format character, in a row or in the search, as one "�".
TEST(GetRows, SearchMatchesTheTextsAsDrawn) {
    // The rows hold newline, tab, escape and a zero-width space, which are drawn as replacement
    // characters.
    const App base = app_with(
        {
            {.sym = "ABCD", .last = 1},
            {.sym = "AB\nCD", .last = 1},
            {.sym = "AB\tCD", .last = 1},
            {.sym = "A\033B", .last = 1},
            {.sym = "ZZ", .name = "Zero\u200bWidth", .last = 1},
        },
        7);
    const SearchCase cases[] = {
        {"ab", {"AB\tCD", "AB\nCD", "ABCD"}},
        {"a\ufffdb", {"A\033B"}},
        {"b\ufffdc", {"AB\tCD", "AB\nCD"}},
        {"\ufffd", {"A\033B", "AB\tCD", "AB\nCD", "ZZ"}},
        {"o\u2028w", {"ZZ"}},  // pasted, drawn as "�" in the search too
        {"zerow", {}},
    };
    for (const SearchCase& c : cases) {
        App app = base;
        app.view.search = c.search;
        // PrintToString escapes the control bytes in a failure message.
        EXPECT_EQ(listed(app), c.expected) << testing::PrintToString(std::string(c.search));
    }
}

// search_mode only says whether the search is being typed; a non-empty search filters either way.
TEST(GetRows, SearchFiltersWhetherOrNotBeingTyped) {
    App app = app_with({{.sym = "AB", .last = 1}, {.sym = "CD", .last = 1}}, 7);
    app.view.search = "c";
    app.view.search_mode = false;
    EXPECT_EQ(listed(app), std::vector<std::string>{"CD"});
    app.view.search_mode = true;
    EXPECT_EQ(listed(app), std::vector<std::string>{"CD"});
}

// vol = i * 7 % 10 gives S0..S9 the volumes 0,7,4,1,8,5,2,9,6,3. With max_rows 3 the volume tab
// keeps S7, S4 and S1.
TEST(GetRows, CutAtMaxRowsAfterSorting) {
    std::vector<SymbolRow> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back({.sym = "S" + std::to_string(i), .last = 1, .vol = i * 7 % 10});
    }
    App app = app_with(rows, 0, 3);
    EXPECT_EQ(listed(app), (std::vector<std::string>{"S7", "S4", "S1"}));  // volumes 9, 8, 7
    // Tab 7 lists symbols ascending, so the first three are S0, S1 and S2.
    app.view.tab = 7;
    EXPECT_EQ(listed(app), (std::vector<std::string>{"S0", "S1", "S2"}));
    // A column sort picks the first rows among all of them, not among the tab's first.
    app.view.sort = ColumnSort{SortColumn::Vol, false};
    EXPECT_EQ(listed(app), (std::vector<std::string>{"S7", "S4", "S1"}));
    // Sym descending takes the last symbols in byte order: S9, S8, S7.
    app.view.sort = ColumnSort{SortColumn::Sym, false};
    EXPECT_EQ(listed(app), (std::vector<std::string>{"S9", "S8", "S7"}));
    app.view.sort.reset();
    // With the column sort cleared, the search leaves S9 alone.
    app.view.search = "S9";
    EXPECT_EQ(listed(app), (std::vector<std::string>{"S9"}));

    // max_rows 0 lists nothing on any tab.
    App none = app_with(rows, 0, 0);
    for (std::uint64_t tab = 0; tab < TABS.size(); ++tab) {
        none.view.tab = tab;
        EXPECT_TRUE(listed(none).empty());
    }
}

TEST(GetRows, EqualKeysKeepVisitingOrder) {
    // Twelve rows in three volume classes, cut inside the largest class; also
    // the limit above the number of rows (the sort without cut).
    std::vector<SymbolRow> rows;
    // The volumes cycle 0, 1, 2, and the gaps alternate -3 and +3.
    for (int i = 0; i < 12; ++i) {
        rows.push_back({.sym = "T" + std::to_string(i), .last = 1, .vol = i % 3, .gap = i % 2 ? 3.0 : -3.0});
    }
    for (std::uint64_t max_rows : {2u, 5u, 100u}) {
        App app = app_with(rows, 0, max_rows);
        std::vector<std::string> expected;
        // The expected list takes the classes from volume 2 down to 0, each in visiting order, so
        // only a stable sort can match it.
        for (std::int64_t vol : {2, 1, 0}) {
            for (const std::string& sym : visit_order(app)) {
                if (app.rows.at(sym).vol == vol) {
                    expected.push_back(sym);
                }
            }
        }
        // A cut of 2 or 5 falls inside the largest class, while 100 keeps all twelve.
        expected.resize(std::min<std::size_t>(expected.size(), max_rows));
        EXPECT_EQ(listed(app), expected) << max_rows;

        // Gaps of -3 and +3 are equal in magnitude: pure visiting order.
        app.view.tab = 3;
        // All gaps tie on magnitude, so the whole list follows visiting order.
        expected = visit_order(app);
        expected.resize(std::min<std::size_t>(expected.size(), max_rows));
        EXPECT_EQ(listed(app), expected) << max_rows;
    }
}

// NaN, -0.0 and an absent gap all rank as 0 on the gap tab, which is tab 3. The order is M7
// (magnitude 7), then TINY (1e-300, above zero), then the three zero rows in visiting order.
TEST(GetRows, NotANumberRanksAsZero) {
    App app = app_with({{.sym = "NAN", .last = 1, .gap = std::nan("")},
                        {.sym = "M7", .last = 1, .gap = -7.0},
                        {.sym = "ZERO", .last = 1, .gap = -0.0},
                        {.sym = "ABS", .last = 1},
                        {.sym = "TINY", .last = 1, .gap = 1e-300}},
                       3);
    std::vector<std::string> zeros;
    for (const std::string& sym : visit_order(app)) {
        if (sym == "NAN" || sym == "ZERO" || sym == "ABS") {
            zeros.push_back(sym);
        }
    }
    std::vector<std::string> expected{"M7", "TINY"};
    expected.insert(expected.end(), zeros.begin(), zeros.end());
    EXPECT_EQ(listed(app), expected);
}

TEST(GetRows, RowsAreWholeCopies) {
    // Every field is set, so an equal copy shows that none is lost.
    const SymbolRow full{.sym = "FULL",
                         .name = "Full Co",
                         .last = 2.5,
                         .chg = 1.5,
                         .vol = 10,
                         .rvol = 1.1,
                         .float_ = 99,
                         .gap = -0.5,
                         .hod = 3.0,
                         .hodc = 2,
                         .dvol = 25.0,
                         .mcap = 1e9,
                         .sector = "Tech",
                         .tc = 4,
                         .vpm = 6};
    App app = app_with({full});
    std::vector<SymbolRow> rows = get_rows(app);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], full);
    // Changing the copy leaves the stored row as it was, so get_rows hands out copies.
    rows[0].last = 0;
    EXPECT_EQ(app.rows.at("FULL"), full);
}

// A chosen column sort as a three-way comparison in its direction, absent
// values last in either.
int column_order(const ColumnSort& sort, const SymbolRow& a, const SymbolRow& b) {
    // three_way works for any type with <. For strings it is a byte order.
    auto three_way = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Descending negates the order.
    auto in_order = [&sort](int order) { return sort.ascending ? order : -order; };
    auto figure = [&](const std::optional<double>& x, const std::optional<double>& y) {
        // When either value is absent, the comparison of the absence flags puts the absent row
        // after the present one in either direction. For example, x absent and y present gives
        // three_way(true, false) = 1. Two absent values tie.
        if (!x || !y) return three_way(!x, !y);
        return in_order(three_way(*x, *y));
    };
    switch (sort.column) {
        case SortColumn::Sym: return in_order(three_way(a.sym, b.sym));
        case SortColumn::Last: return in_order(three_way(a.last, b.last));
        case SortColumn::Chg: return figure(a.chg, b.chg);
        case SortColumn::Vol: return in_order(three_way(a.vol, b.vol));
        case SortColumn::RVol: return figure(a.rvol, b.rvol);
        case SortColumn::Gap: return figure(a.gap, b.gap);
        case SortColumn::Hod: return in_order(three_way(a.hod, b.hod));
        case SortColumn::HodCount: return in_order(three_way(a.hodc, b.hodc));
        case SortColumn::DollarVol: return in_order(three_way(a.dvol, b.dvol));
        case SortColumn::Vpm: return in_order(three_way(a.vpm, b.vpm));
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

// Reference: visit, filter, stable sort with the three-way comparison, cut.
// A chosen column sort comes first, the tab's order breaks its ties, then
// the symbol.
std::vector<SymbolRow> reference_rows(const App& app) {
    const Tab& tab = TABS[app.view.tab];
    std::vector<SymbolRow> kept;
    // The needle is upper-cased once. Symbols are searched as stored and names upper-cased,
    // matching the rule pinned by SearchOverSymbolsAndNames. The random rows hold no control
    // characters, so drawing does not matter here.
    const std::string needle = upper_case(app.view.search);
    for (const SymbolRow& row : app.rows) {
        const bool found = row.sym.find(needle) != std::string::npos ||
                           (row.name && upper_case(*row.name).find(needle) != std::string::npos);
        // A row is kept when it passes the tab's filter, has a positive price, and either the
        // search is empty or it matches.
        if (tab.filter(row) && row.last > 0 && (app.view.search.empty() || found)) {
            kept.push_back(row);
        }
    }
    // The tab's own key. An absent figure counts as 0, and its magnitude is used when the tab is
    // absolute.
    auto natural = [&tab](const SymbolRow& a, const SymbolRow& b) -> int {
        auto three_way = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        auto fp = [&tab](std::optional<double> v) { return tab.absolute ? std::fabs(v.value_or(0)) : v.value_or(0); };
        switch (tab.sort_key) {
            case SortKey::Volume: return three_way(a.vol, b.vol);
            case SortKey::Change: return three_way(fp(a.chg), fp(b.chg));
            case SortKey::Gap: return three_way(fp(a.gap), fp(b.gap));
            case SortKey::Trades: return three_way(a.tc, b.tc);
            case SortKey::HodCount: return three_way(a.hodc, b.hodc);
            case SortKey::VolPerMin: return three_way(a.vpm, b.vpm);
            case SortKey::Symbol: return three_way(a.sym, b.sym);
        }
        return 0;
    };
    // The stable sort gives the visiting order to every tie left after the column order and the
    // tab's key in its direction.
    std::stable_sort(kept.begin(), kept.end(), [&](const SymbolRow& a, const SymbolRow& b) {
        if (app.view.sort) {
            if (const int order = column_order(*app.view.sort, a, b); order != 0) return order < 0;
        }
        if (const int order = natural(a, b); order != 0) return tab.ascending ? order < 0 : order > 0;
        // The symbol breaks the remaining ties only under a column sort; it is never equal for two
        // rows, so the order is total then.
        return app.view.sort && a.sym < b.sym;
    });
    // The cut follows the sort, so max_rows keeps the first rows of the whole ordered list.
    kept.resize(std::min<std::size_t>(kept.size(), app.max_rows));
    return kept;
}

TEST(GetRows, SelectionEqualsStableSortAndCut) {
    // A fixed seed makes every run draw the same rows.
    std::mt19937_64 random{20240611};
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>{low, high}(random); };
    // Few distinct values, so that ties are common; some rows fail the price
    // check; long symbols share their first eight bytes, so the text order
    // must look past them.
    auto random_rows = [&](int count) {
        std::vector<SymbolRow> rows;
        for (int i = 0; i < count; ++i) {
            // Symbols repeat within and across the draws. Every multiple of three gets the long
            // prefix, so these symbols share their first eight bytes "RLONGPRE".
            const int n = pick(0, 5000);
            SymbolRow row{.sym = (n % 3 == 0 ? "RLONGPREFIX" : "R") + std::to_string(n),
                          .last = pick(-1, 8) * 0.5,
                          .vol = pick(-3, 3),
                          .hod = pick(0, 3) * 0.5,
                          .hodc = static_cast<std::uint32_t>(pick(0, 3)),
                          .dvol = pick(0, 2) * 1e6,
                          .tc = pick(0, 5),
                          .vpm = pick(-2, 2)};
            // Each optional figure is present with odds three in four.
            if (pick(0, 3) != 0) row.chg = pick(-6, 6) * 0.25;
            if (pick(0, 3) != 0) row.gap = pick(-6, 6) * 0.25;
            if (pick(0, 3) != 0) row.rvol = pick(0, 4) * 0.5;
            // Names that hold the searched text only once upper-cased, and
            // names replaced by longer or shorter ones or none.
            const char* const names[] = {"r1 holdings", "Straße R1", "Acme", "x"};
            // A name is present with odds two in three, padded with 0 to 6 letters 'n'. An update
            // can then swap a stored name for a longer, shorter or absent one.
            if (pick(0, 2) != 0) row.name = std::string(names[pick(0, 3)]) + std::string(pick(0, 6), 'n');
            rows.push_back(std::move(row));
        }
        return rows;
    };
    for (int round = 0; round < 40; ++round) {
        // The limits include 0 and values above any possible row count of 3000 plus 500.
        const std::uint64_t limits[] = {0, 1, 3, 50, 1000, 100000};
        App app = app_with(random_rows(pick(0, 3000)), 0, limits[pick(0, 5)]);
        // Rows replaced in place and added after the snapshot.
        apply_update(app, random_rows(pick(0, 500)));
        // The empty search appears twice, so two draws in five have no search.
        const char* const searches[] = {"", "", "R1", "r1", "STRASSE"};
        app.view.search = searches[pick(0, 4)];
        for (std::uint64_t tab = 0; tab < TABS.size(); ++tab) {
            app.view.tab = tab;
            // The tab's own order every other round, else a column's in either direction.
            app.view.sort.reset();
            if (round % 2 == 1) {
                // sort_column_count keeps the cast inside the enumerators, and the second pick
                // sets the direction.
                app.view.sort = ColumnSort{static_cast<SortColumn>(pick(0, sort_column_count - 1)), pick(0, 1) == 1};
            }
            const std::vector<SymbolRow> expected = reference_rows(app);
            // The failure message encodes the sort as column * 2 + ascending, or -1 when there is
            // none.
            ASSERT_EQ(get_rows(app), expected)
                << "round " << round << ", " << TABS[tab].label << ", max_rows " << app.max_rows << ", search "
                << app.view.search << ", sort "
                << (app.view.sort ? static_cast<int>(app.view.sort->column) * 2 + app.view.sort->ascending : -1);
            ASSERT_EQ(count_rows(app), expected.size());

            // Any window of the list, also past its end.
            const std::uint64_t first = static_cast<std::uint64_t>(pick(0, 60));
            const std::uint64_t count = static_cast<std::uint64_t>(pick(0, 40));
            // Both ends are clamped to the list's length, so the expected window can be empty.
            const std::size_t from = std::min<std::size_t>(first, expected.size());
            const std::size_t to = std::min<std::size_t>(first + count, expected.size());
            const std::vector<SymbolRow> window(expected.begin() + from, expected.begin() + to);
            ASSERT_EQ(get_rows_window(app, first, count), window)
                << "round " << round << ", " << TABS[tab].label << ", rows " << first << " + " << count;

            // The same window ranked by a pass that hands over the places in
            // blocks of any length.
            RankScan scan(app, first + count);
            for (std::size_t at = 0; at < app.rows.size();) {
                const std::size_t stop = std::min(app.rows.size(), at + static_cast<std::size_t>(pick(1, 2500)));
                scan.scan(at, stop);
                at = stop;
            }
            // listed counts every row that passes, not only those in the window.
            ASSERT_EQ(scan.listed(), expected.size());
            std::vector<SymbolRow> scanned;
            // window yields pointers to stored rows, which are copied here for comparison.
            for (const SymbolRow* row : scan.window(first, count)) scanned.push_back(*row);
            ASSERT_EQ(scanned, window) << "round " << round << ", " << TABS[tab].label << ", scanned rows " << first
                                       << " + " << count;
        }
    }
}

}  // namespace

}  // namespace tv::model
