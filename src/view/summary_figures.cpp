#include "view/summary_figures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/prefetch.hpp"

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

// A sum of finite changes can overflow where their mean does not (two rows at
// 1.7e308 each), so a sector whose sum is no longer finite is summed again
// from its rows scaled by 2^-64: exact for every change but subnormal ones, and
// no sum of fewer than 2^64 scaled changes can overflow. The mean of finite
// values lies within their range; rounding could only carry it past the
// largest double. Only such a sector pays for the second pass.
double rescaled_mean(const model::RowMap& rows, std::uint32_t sector, std::uint64_t count) {
    const std::span<const model::SummaryFacts> facts = rows.summary_facts();
    const std::span<const std::uint8_t> flags = rows.flags();
    double scaled_sum = 0;
    for (std::size_t place = 0; place < facts.size(); ++place) {
        if (facts[place].sector == sector && (flags[place] & model::row_flags::has_chg) != 0) {
            scaled_sum += facts[place].chg * 0x1p-64;
        }
    }
    const double mean = scaled_sum / static_cast<double>(count) * 0x1p64;
    if (std::isnan(mean)) return mean;  // a change that was not a number
    return std::clamp(mean, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}

// One pass over the rows' facts, which lie beside the rows in the same order,
// so the sums add each sector's changes in the order the rows are visited.
// The pass runs in blocks of rows. Within a block it calls nothing and takes
// no branch on a row's data but a sector met for the first time, because the
// flags of a real market follow no pattern (docs/performance.md). A row that
// may enter a leader list is only noted (its place written always, the count
// moved by the test), and the noted rows are offered once the block is over;
// the lists' floors only rise, so every row that would enter in a row-by-row
// pass is among the noted ones, and offering them in order gives the same
// lists.
// `each_block(first, stop)` is called once the block of places [first, stop)
// has been summed.
template <typename EachBlock>
SummaryFigures summary_pass(const model::App& app, EachBlock each_block) {
    const model::RowMap& rows = app.rows;
    // Sector `s` adds into slot s + 1; rows with no sector or no change add
    // into slot 0, which is never shown. No sector is numbered UINT32_MAX,
    // so a slot is found without a branch.
    static_assert(model::SectorTable::none == UINT32_MAX);
    std::vector<SectorSum> sums(std::size_t{rows.sectors().id_bound()} + 1);
    // Slots in the order they are first met.
    std::vector<std::uint32_t> slots_met(sums.size());
    std::size_t slots_met_count = 0;
    TopList<Placed<double>, 3> dollar_leaders;
    TopList<Placed<std::uint32_t>, 3> hod_leaders;
    const auto dvol_key = [](const Placed<double>& item) { return item.key; };
    const auto hodc_key = [](const Placed<std::uint32_t>& item) { return item.key; };
    // What a row must beat to be noted: any row while a list has room (NaN:
    // no dollar volume is at most it; 0: a row needs a new high to enter), then
    // the key of the last one kept. Noting more rows than enter costs only
    // their offer.
    double dvol_floor = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t hodc_floor = 0;

    constexpr std::size_t block = 1024;
    constexpr std::size_t facts_ahead = 320 * sizeof(model::SummaryFacts);
    std::array<std::uint32_t, block> dvol_noted{};
    std::array<std::uint32_t, block> hodc_noted{};

    const model::SummaryFacts* const facts = rows.summary_facts().data();
    const std::uint8_t* const flags = rows.flags().data();
    SectorSum* const sum_of = sums.data();
    std::uint32_t* const met = slots_met.data();
    const std::size_t row_count = rows.summary_facts().size();
    for (std::size_t first = 0; first < row_count; first += block) {
        const std::size_t stop = std::min(row_count, first + block);
        std::size_t dvol_count = 0, hodc_count = 0;
        for (std::size_t place = first; place < stop; ++place) {
            const model::SummaryFacts& row = facts[place];
            // Far enough ahead not to wait on the memory the feed has just
            // written (docs/performance.md).
            base::prefetch_ahead(&row, facts_ahead);
            const std::uint32_t flag = flags[place];
            const std::uint32_t is_listed = flag & model::row_flags::listed;
            const auto offset = static_cast<std::uint32_t>(place - first);
            dvol_noted[dvol_count] = offset;
            dvol_count += is_listed & static_cast<std::uint32_t>(!(row.dvol <= dvol_floor));
            hodc_noted[hodc_count] = offset;
            hodc_count += row.hodc > hodc_floor;
            const std::uint32_t has_chg = (flag & model::row_flags::has_chg) != 0;
            const std::uint32_t slot = (row.sector + 1) & (0u - has_chg);
            SectorSum& sum = sum_of[slot];
            if (sum.count++ == 0) [[unlikely]]
                met[slots_met_count++] = slot;
            sum.sum += row.chg;
        }
        each_block(first, stop);
        for (std::uint32_t offset : std::span(dvol_noted).first(dvol_count)) {
            dollar_leaders.offer(Placed<double>{first + offset, facts[first + offset].dvol}, dvol_key);
        }
        for (std::uint32_t offset : std::span(hodc_noted).first(hodc_count)) {
            hod_leaders.offer(Placed<std::uint32_t>{first + offset, facts[first + offset].hodc}, hodc_key);
        }
        if (dollar_leaders.items().size() == 3) dvol_floor = dollar_leaders.items().back().key;
        if (hod_leaders.items().size() == 3) hodc_floor = hod_leaders.items().back().key;
    }
    // The counts are kept as the rows are stored.
    SummaryFigures figures;
    const std::uint64_t listed = rows.flag_count(model::row_flags::listed);
    const std::uint64_t up = rows.flag_count(model::row_flags::up);
    const std::uint64_t down = rows.flag_count(model::row_flags::down);
    figures.listed = listed;
    figures.up = up;
    figures.down = down;
    figures.flat = listed > up + down ? listed - (up + down) : 0;
    figures.hod_count = rows.flag_count(model::row_flags::new_high);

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
    for (std::uint32_t slot : std::span(slots_met).first(slots_met_count)) {
        if (slot == 0) continue;
        const std::uint32_t sector = slot - 1;
        const SectorSum& sum = sums[slot];
        double mean = sum.sum / static_cast<double>(sum.count);
        if (!std::isfinite(sum.sum)) [[unlikely]]
            mean = rescaled_mean(rows, sector, sum.count);
        figures.sectors.offer(SectorMean{rows.sectors().text(sector), mean},
                              [](const SectorMean& s) { return std::fabs(s.mean); });
    }
    return figures;
}

}  // namespace

SummaryFigures summarize(const model::App& app) {
    return summary_pass(app, [](std::size_t, std::size_t) {});
}

SummaryFigures summarize_and_rank(const model::App& app, model::RankScan& table) {
    return summary_pass(app, [&table](std::size_t first, std::size_t stop) { table.scan(first, stop); });
}

}  // namespace tv::view
