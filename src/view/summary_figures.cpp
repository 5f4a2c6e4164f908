#include "view/summary_figures.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv::view {

namespace {

struct SectorSum {
    double sum = 0;
    std::uint64_t count = 0;
};

// A leader found by its place among the rows; its symbol is looked up once
// the pass is over.
template <typename Key>
struct Placed {
    std::size_t place = 0;
    Key key{};
};

}  // namespace

// One pass over the rows' facts, which lie beside the rows in the same order,
// so the sums add each sector's changes in the order the rows are visited.
// The counts are kept in locals: stores into the sums could otherwise alias
// them and keep them in memory. The loop takes no branch that depends on a
// row's data beyond rare ones (a row that enters a leader list, a sector met
// for the first time): the flags of a real market follow no pattern, and a
// mispredicted branch per row costs more than the row's arithmetic.
SummaryFigures summarize(const model::App& app) {
    const model::RowMap& rows = app.rows;
    // Rows with no sector or no change add into one slot past the sectors,
    // which is never shown.
    const std::uint32_t unsorted = rows.sectors().id_bound();
    std::vector<SectorSum> sums(std::size_t{unsorted} + 1);
    // In the order they are first met. Sized for every slot, so that the pass
    // calls nothing and its figures can stay in registers.
    std::vector<std::uint32_t> sectors_met(std::size_t{unsorted} + 1);
    std::size_t sectors_met_count = 0;
    TopList<Placed<double>, 3> dollar_leaders;
    TopList<Placed<std::uint32_t>, 3> hod_leaders;
    const auto dvol_key = [](const Placed<double>& item) { return item.key; };
    const auto hodc_key = [](const Placed<std::uint32_t>& item) { return item.key; };

    std::uint64_t listed = 0, up = 0, down = 0, hod_count = 0;
    const std::span<const model::RowFacts> facts = rows.facts();
    const std::span<const std::uint8_t> flags = rows.flags();
    for (std::size_t place = 0; place < facts.size(); ++place) {
        const model::RowFacts& row = facts[place];
        // Between two frames the facts leave the caches; asking for them
        // about a kilobyte ahead keeps the pass from waiting at every page,
        // where the hardware's own fetching ahead stops. Past the end it
        // touches nothing (a prefetch never faults); the address is
        // computed as a number, as no pointer may point there.
        // NOLINTBEGIN(performance-no-int-to-ptr): deliberate, as said above
        __builtin_prefetch(
            reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(&row) + 48 * sizeof(model::RowFacts)));
        // NOLINTEND(performance-no-int-to-ptr)
        const bool is_listed = (flags[place] & model::row_flags::listed) != 0;
        listed += is_listed;
        up += row.chg > 0;
        down += row.chg < 0;
        hod_count += row.hodc != 0;
        // Both conditions are always evaluated (&, not &&): whether a row is
        // listed or has a new high follows no pattern, whether it enters
        // a list mostly does.
        if (is_listed & dollar_leaders.admits(row.dvol, dvol_key)) [[unlikely]] {
            dollar_leaders.offer(Placed<double>{place, row.dvol}, dvol_key);
        }
        if ((row.hodc != 0) & hod_leaders.admits(row.hodc, hodc_key)) [[unlikely]] {
            hod_leaders.offer(Placed<std::uint32_t>{place, row.hodc}, hodc_key);
        }
        const bool has_sector = row.sector != model::SectorTable::none && (flags[place] & model::row_flags::has_chg);
        const std::uint32_t slot = has_sector ? row.sector : unsorted;
        SectorSum& sum = sums[slot];
        if (sum.count++ == 0) [[unlikely]]
            sectors_met[sectors_met_count++] = slot;
        sum.sum += row.chg;
    }
    SummaryFigures figures;
    figures.listed = listed;
    figures.up = up;
    figures.down = down;
    figures.flat = listed > up + down ? listed - (up + down) : 0;
    figures.hod_count = hod_count;

    // No kept item ranks below the one after it, so offered again in their
    // order the leaders keep it.
    for (const Placed<double>& leader : dollar_leaders.items()) {
        figures.dollar_leaders.offer(DollarLeader{rows[leader.place].sym, leader.key},
                                     [](const DollarLeader& l) { return l.dvol; });
    }
    for (const Placed<std::uint32_t>& leader : hod_leaders.items()) {
        figures.hod_leaders.offer(HodLeader{rows[leader.place].sym, leader.key},
                                  [](const HodLeader& l) { return l.hodc; });
    }
    for (std::uint32_t sector : std::span(sectors_met).first(sectors_met_count)) {
        if (sector == unsorted) continue;
        double mean = sums[sector].sum / static_cast<double>(sums[sector].count);
        figures.sectors.offer(SectorMean{rows.sectors().text(sector), mean},
                              [](const SectorMean& s) { return std::fabs(s.mean); });
    }
    return figures;
}

}  // namespace tv::view
