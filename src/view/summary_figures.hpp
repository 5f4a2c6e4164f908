#pragma once

#include <cstdint>
#include <string_view>

#include "model/app.hpp"
#include "model/get_rows.hpp"
#include "view/summary_top.hpp"

namespace tv::view {

// What the summary panel shows, computed afresh from every row of an `App`.
// The texts are views into the rows, valid while the `App` is unchanged.

struct SectorMean {
    std::string_view sector;
    double mean = 0;
};

struct DollarLeader {
    std::string_view sym;
    double dvol = 0;
};

struct HodLeader {
    std::string_view sym;
    std::uint32_t hodc = 0;
};

struct SummaryFigures {
    std::uint64_t listed = 0;                 // rows with a positive last price
    std::uint64_t up = 0;                     // rows with a change above 0, listed or not
    std::uint64_t down = 0;                   // rows with a change below 0, listed or not
    std::uint64_t flat = 0;                   // listed minus up and down, floored at 0
    TopList<SectorMean, 3> sectors;           // by magnitude of the mean
    TopList<DollarLeader, 3> dollar_leaders;  // listed rows, by dollar volume
    std::uint64_t hod_count = 0;              // rows with at least one new high
    TopList<HodLeader, 3> hod_leaders;        // by number of new highs
};

SummaryFigures summarize(const model::App& app);

// The same figures, from a pass over the rows that also hands `table` every
// block of places, so that a frame visits the rows once for both views.
SummaryFigures summarize_and_rank(const model::App& app, model::RankScan& table);

}  // namespace tv::view
