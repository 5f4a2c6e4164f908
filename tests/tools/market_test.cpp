// The simulated market on its own: the same seed gives the same market, and
// each step names exactly the rows it changed, which move like a session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "market/market.hpp"

namespace tv::feed_tool {

namespace {

TEST(Market, TheSeedDecidesTheMarket) {
    // 300 rows from seed 42. Building the market again with the same seed must give equal rows,
    // and seed 43 must differ.
    const Market market = make_market(42, 300);
    ASSERT_EQ(market.rows.size(), 300u);
    EXPECT_EQ(make_market(42, 300).rows, market.rows);
    EXPECT_NE(make_market(43, 300).rows, market.rows);
    // `adjacent_find` with >= finds the first pair that is not strictly rising. Finding none means
    // the rows are sorted by ticker and no ticker repeats.
    EXPECT_EQ(std::adjacent_find(market.rows.begin(), market.rows.end(),
                                 [](const model::SymbolRow& a, const model::SymbolRow& b) { return a.sym >= b.sym; }),
              market.rows.end())
        << "ticker order, every ticker once";
}

TEST(Market, EachStepNamesExactlyTheRowsItChanged) {
    Market market = make_market(7, 500);
    std::vector<std::uint32_t> changed;
    std::size_t changes = 0;
    for (int step = 0; step < 50; ++step) {
        // A copy taken before each step is the reference for what the step changed.
        const std::vector<model::SymbolRow> before = market.rows;
        step_market(market, 0.25, changed);
        // The list must be sorted and free of repeats, which `binary_search` below relies on.
        EXPECT_TRUE(std::is_sorted(changed.begin(), changed.end()));
        EXPECT_EQ(std::adjacent_find(changed.begin(), changed.end()), changed.end());
        for (std::uint32_t i = 0; i < market.rows.size(); ++i) {
            const model::SymbolRow& now = market.rows[i];
            const model::SymbolRow& old = before[i];
            const bool listed = std::binary_search(changed.begin(), changed.end(), i);
            // A row the step did not list must compare equal to its copy, whole.
            if (!listed) {
                EXPECT_EQ(now, old) << "a row left out of the list must not change: " << now.sym;
                continue;
            }
            ++changes;
            // A listed row gains volume and keeps its high at or above its last price.
            EXPECT_GT(now.vol, old.vol) << now.sym;
            EXPECT_GE(now.hod, now.last) << now.sym;
            // `hodc` rises by exactly one when the high rose and stays put otherwise: a high going
            // from 13.0 to 13.25 takes `hodc` from 3 to 4.
            EXPECT_EQ(now.hodc, old.hodc + (now.hod > old.hod ? 1u : 0u)) << now.sym;
            EXPECT_EQ(now.chg.has_value(), old.chg.has_value()) << now.sym << ": absent members stay absent";
        }
    }
    // This keeps the loop from passing when no step ever changes a row.
    EXPECT_GT(changes, 0u);
}

}  // namespace

}  // namespace tv::feed_tool
