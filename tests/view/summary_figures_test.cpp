// The summary's figures against a plain computation over the rows, over random
// markets changed by snapshots and updates: whatever the model keeps beside
// the rows, the figures are those of the rows as they are now.
#include "view/summary_figures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tv::view {

namespace {

struct Figures {
    std::uint64_t listed = 0, up = 0, down = 0, flat = 0, hod_count = 0;
    std::vector<std::pair<std::string, double>> sectors;
    std::vector<std::pair<std::string, double>> dollar_leaders;
    std::vector<std::pair<std::string, std::uint32_t>> hod_leaders;

    bool operator==(const Figures&) const = default;
};

void PrintTo(const Figures& f, std::ostream* os) {
    *os << f.listed << " listed, " << f.up << " up, " << f.down << " down, " << f.flat << " flat, " << f.hod_count
        << " HOD; sectors " << testing::PrintToString(f.sectors) << "; $ " << testing::PrintToString(f.dollar_leaders)
        << "; HOD " << testing::PrintToString(f.hod_leaders);
}

Figures shown(const SummaryFigures& s) {
    Figures f{s.listed, s.up, s.down, s.flat, s.hod_count, {}, {}, {}};
    for (const SectorMean& m : s.sectors.items()) f.sectors.emplace_back(m.sector, m.mean);
    for (const DollarLeader& l : s.dollar_leaders.items()) f.dollar_leaders.emplace_back(l.sym, l.dvol);
    for (const HodLeader& l : s.hod_leaders.items()) f.hod_leaders.emplace_back(l.sym, l.hodc);
    return f;
}

template <typename T>
std::vector<T> first_three_by(std::vector<T> items, auto key) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) > key(b); });
    items.resize(std::min<std::size_t>(items.size(), 3));
    return items;
}

// Straight from the definitions: every row visited once in the map's order,
// sectors grouped by comparing texts, stable sorts, ties in visiting order.
Figures reference(const model::App& app) {
    Figures f;
    std::vector<std::pair<std::string, std::pair<double, int>>> sums;
    for (const model::SymbolRow& row : app.rows) {
        if (row.last > 0) {
            ++f.listed;
            f.dollar_leaders.emplace_back(row.sym, row.dvol);
        }
        if (row.chg && *row.chg > 0) ++f.up;
        if (row.chg && *row.chg < 0) ++f.down;
        if (row.hodc != 0) {
            ++f.hod_count;
            f.hod_leaders.emplace_back(row.sym, row.hodc);
        }
        if (row.sector && row.chg) {
            auto it = std::find_if(sums.begin(), sums.end(), [&](const auto& s) { return s.first == *row.sector; });
            if (it == sums.end()) it = sums.insert(sums.end(), {*row.sector, {0.0, 0}});
            it->second.first += *row.chg;
            ++it->second.second;
        }
    }
    f.flat = f.listed > f.up + f.down ? f.listed - f.up - f.down : 0;
    for (const auto& [sector, sum] : sums) f.sectors.emplace_back(sector, sum.first / sum.second);
    f.sectors = first_three_by(f.sectors, [](const auto& s) { return std::fabs(s.second); });
    f.dollar_leaders = first_three_by(f.dollar_leaders, [](const auto& l) { return l.second; });
    f.hod_leaders = first_three_by(f.hod_leaders, [](const auto& l) { return l.second; });
    return f;
}

TEST(SummaryFigures, EqualAPlainComputationOverRandomMarkets) {
    std::mt19937 random(4242);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Few values, so ties are common; sums of many small changes, so the order
    // of adding shows in the last bits of a mean.
    const std::optional<std::string> sectors[] = {std::nullopt, "Technology", "Energy", "", "Communication Services",
                                                  "Technology "};
    auto random_rows = [&](int count, int message) {
        std::vector<model::SymbolRow> rows;
        for (int i = 0; i < count; ++i) {
            model::SymbolRow row{.sym = "S" + std::to_string(pick(400)), .last = pick(4) * 0.5 - 0.5};
            row.sector =
                pick(20) == 0 ? std::optional<std::string>("Once " + std::to_string(message)) : sectors[pick(6)];
            if (pick(4) != 0) row.chg = pick(2) == 0 ? (pick(9) - 4) * 0.5 : (pick(2001) - 1000) * 0.0137;
            row.dvol = pick(6) * 1e5;
            row.hodc = static_cast<std::uint32_t>(pick(3) == 0 ? pick(5) : 0);
            rows.push_back(std::move(row));
        }
        return rows;
    };
    model::App app = model::App::create(50);
    for (int message = 0; message < 200; ++message) {
        if (pick(6) == 0) {
            model::apply_snapshot(app, random_rows(pick(600), message));
        } else {
            model::apply_update(app, random_rows(pick(80), message));
        }
        ASSERT_EQ(shown(summarize(app)), reference(app)) << "after message " << message;
    }
}

// The pass works through the rows in blocks and offers a block's possible
// leaders once the block is over: markets of several blocks, where leaders
// come late (keys rising with the place), early (falling) or anywhere, with
// ties at the last kept key.
TEST(SummaryFigures, EqualAPlainComputationOverMarketsOfManyBlocks) {
    std::mt19937 random(77);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::optional<std::string> sectors[] = {std::nullopt, "Technology", "Energy", "Utilities"};
    model::App app = model::App::create(50);
    for (int message = 0; message < 24; ++message) {
        const int shape = message % 3;  // rising, falling, random keys
        const int count = message % 4 == 0 ? 3000 + pick(3000) : pick(400);
        std::vector<model::SymbolRow> rows;
        for (int i = 0; i < count; ++i) {
            const int rank = shape == 0 ? i : shape == 1 ? count - i : pick(count);
            model::SymbolRow row{.sym = "S" + std::to_string(pick(6000)), .last = pick(8) == 0 ? 0.0 : 1.5};
            row.sector = sectors[pick(4)];
            if (pick(8) != 0) row.chg = (pick(2001) - 1000) * 0.0137;
            row.dvol = pick(3) == 0 ? 1e5 : rank / 8 * 1e3;
            row.hodc = static_cast<std::uint32_t>(pick(2) == 0 ? 0 : rank / 16 % 50);
            row.vol = rank / 4;  // the table's order, by volume
            rows.push_back(std::move(row));
        }
        if (message % 4 == 0) {
            model::apply_snapshot(app, std::move(rows));
        } else {
            model::apply_update(app, std::move(rows));
        }
        ASSERT_EQ(shown(summarize(app)), reference(app)) << "after message " << message;
        // The pass also hands every block to the table's ranking.
        model::RankScan table(app, 40);
        ASSERT_EQ(shown(summarize_and_rank(app, table)), reference(app)) << "after message " << message;
        ASSERT_EQ(table.window(0, 40), model::get_row_refs_window(app, 0, 40)) << "after message " << message;
    }
}

// Changes near the largest double overflow a plain sum; the mean of finite
// changes is still finite and the exact mean within rounding (long double has
// the range to hold these sums exactly enough).
TEST(SummaryFigures, SectorMeansOfHugeChangesAreFiniteAndExact) {
    const double big = std::numeric_limits<double>::max();
    const std::vector<std::vector<double>> sectors = {
        {1.7e308, 1.7e308},
        {big, big, big},
        {-big, -big, 1e308},
        {1.7e308, 1.7e308, -1.7e308, -1.7e308},
        {1.5e308, 1.5e308, -1e308, 3.0, -2.5e-310},
        {big, big, -big, -big, big, 5e307},
    };
    for (std::size_t s = 0; s < sectors.size(); ++s) {
        SCOPED_TRACE(s);
        std::vector<model::SymbolRow> rows;
        long double exact = 0;
        for (std::size_t i = 0; i < sectors[s].size(); ++i) {
            rows.push_back(model::SymbolRow{
                .sym = "S" + std::to_string(i), .last = 1, .chg = sectors[s][i], .sector = std::string("Huge")});
            exact += sectors[s][i];
        }
        const double expected = static_cast<double>(exact / static_cast<long double>(sectors[s].size()));
        model::App app = model::App::create(50);
        model::apply_snapshot(app, std::move(rows));
        SummaryFigures figures = summarize(app);
        ASSERT_EQ(figures.sectors.items().size(), 1u);
        const double mean = figures.sectors.items()[0].mean;
        EXPECT_TRUE(std::isfinite(mean)) << mean;
        EXPECT_NEAR(mean, expected, std::fabs(expected) * 1e-15) << mean << " against " << expected;
    }
}

}  // namespace

}  // namespace tv::view
