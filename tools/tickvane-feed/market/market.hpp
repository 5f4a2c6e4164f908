#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "market/rng.hpp"
#include "model/symbol_row.hpp"

namespace tv::feed_tool {

// The hidden side of one simulated symbol: what its row is computed from.
struct SymbolSim {
    double prev_close = 0;
    double open = 0;
    double daily_volatility = 0;  // standard deviation of the day's log return
    double daily_trend = 0;       // expected log return over a whole session
    double average_volume = 0;    // shares on an ordinary day
    double volume_level = 0;      // today's volume against an ordinary day
    double trade_size = 0;        // average shares per trade
    double shares_outstanding = 0;
    double events_per_second = 0;       // how often the row changes
    double last_event = 0;              // session seconds at the last change
    std::uint64_t event_threshold = 0;  // chance of a change per step, scaled to 2^64
    bool halted = false;                // never traded today: `last` stays 0
    bool omit_absent = false;           // absent members are left out rather than null
};

// The simulated market: rows in ticker order with their hidden state.
struct Market {
    std::vector<model::SymbolRow> rows;
    std::vector<SymbolSim> sims;
    Rng rng;
    double session_seconds = 0;  // time since the open
    double threshold_step = 0;   // the step length `event_threshold` was computed for
};

// The market some way into the session; the same seed gives the same market.
Market make_market(std::uint64_t seed, std::size_t symbols);

// Advances the session by `seconds` and lets symbols trade. `changed` receives the
// indices of the rows that changed, in ascending order.
void step_market(Market& market, double seconds, std::vector<std::uint32_t>& changed);

}  // namespace tv::feed_tool
