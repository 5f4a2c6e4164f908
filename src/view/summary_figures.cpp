#include "view/summary_figures.hpp"

#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace {

struct SectorSum {
    std::string_view sector;
    double sum = 0;
    std::uint64_t count = 0;
};

// Sums the changes of each sector in visit order. Sector texts come from the
// feed, so the map uses the per-process seeded hash of the row map.
std::vector<SectorSum> sector_sums(const RowMap& rows) {
    std::unordered_map<std::string_view, std::size_t, SeededHash> index_of;
    std::vector<SectorSum> sums;
    for (const auto& [sym, row] : rows) {
        if (!row.sector || !row.chg) continue;
        auto [it, inserted] = index_of.try_emplace(*row.sector, sums.size());
        if (inserted) sums.push_back(SectorSum{*row.sector});
        SectorSum& sum = sums[it->second];
        sum.sum += *row.chg;
        ++sum.count;
    }
    return sums;
}

}  // namespace

SummaryFigures summarize(const App& app) {
    SummaryFigures figures;
    for (const auto& [sym, row] : app.rows) {
        if (row.last > 0) {
            ++figures.listed;
            figures.dollar_leaders.offer(DollarLeader{row.sym, row.dvol},
                                         [](const DollarLeader& leader) { return leader.dvol; });
        }
        if (row.chg && *row.chg > 0) ++figures.up;
        if (row.chg && *row.chg < 0) ++figures.down;
        if (row.hodc != 0) {
            ++figures.hod_count;
            figures.hod_leaders.offer(HodLeader{row.sym, row.hodc}, [](const HodLeader& leader) { return leader.hodc; });
        }
    }
    std::uint64_t moved = figures.up + figures.down;
    figures.flat = figures.listed > moved ? figures.listed - moved : 0;

    for (const SectorSum& sum : sector_sums(app.rows)) {
        double mean = sum.sum / static_cast<double>(sum.count);
        figures.sectors.offer(SectorMean{sum.sector, mean}, [](const SectorMean& s) { return std::fabs(s.mean); });
    }
    return figures;
}
