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

// The change sums of each sector, in the order the sectors are first met. A
// market has a handful of sectors, found fastest by comparing texts in turn;
// sector texts come from the feed, so past a few dozen the lookup moves to a
// map with the per-process seeded hash of the row index and stays linear overall.
class SectorSums {
public:
    void add(std::string_view sector, double change) {
        SectorSum& sum = find_or_add(sector);
        sum.sum += change;
        ++sum.count;
    }

    const std::vector<SectorSum>& sums() const { return sums_; }

private:
    static constexpr std::size_t scan_limit = 32;

    SectorSum& find_or_add(std::string_view sector) {
        if (index_.empty()) {
            for (SectorSum& sum : sums_) {
                if (sum.sector == sector) return sum;
            }
            if (sums_.size() < scan_limit) return sums_.emplace_back(SectorSum{sector});
            for (std::size_t i = 0; i < sums_.size(); ++i) index_.emplace(sums_[i].sector, i);
        }
        auto [it, inserted] = index_.try_emplace(sector, sums_.size());
        if (inserted) sums_.push_back(SectorSum{sector});
        return sums_[it->second];
    }

    std::vector<SectorSum> sums_;
    std::unordered_map<std::string_view, std::size_t, SeededHash> index_;
};

}  // namespace

SummaryFigures summarize(const App& app) {
    SummaryFigures figures;
    SectorSums sectors;
    for (const SymbolRow& row : app.rows) {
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
        if (row.sector && row.chg) sectors.add(*row.sector, *row.chg);
    }
    std::uint64_t moved = figures.up + figures.down;
    figures.flat = figures.listed > moved ? figures.listed - moved : 0;

    for (const SectorSum& sum : sectors.sums()) {
        double mean = sum.sum / static_cast<double>(sum.count);
        figures.sectors.offer(SectorMean{sum.sector, mean}, [](const SectorMean& s) { return std::fabs(s.mean); });
    }
    return figures;
}
