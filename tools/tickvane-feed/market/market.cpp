#include "market/market.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_set>

#include "market/company.hpp"

namespace tv::feed_tool {

namespace {

constexpr double session_length = 6.5 * 3600;  // seconds from the open to the close
constexpr double start_seconds = 45 * 60;      // the market starts this far into the session

// Daily volatility of an ordinary member of each sector (same order as sector_names).
constexpr std::array<double, sector_names.size()> sector_volatility = {
    0.030, 0.035, 0.018, 0.025, 0.025, 0.020, 0.013, 0.025, 0.025, 0.016, 0.012,
};

// Share of an ordinary day's volume traded by `fraction` of the session: trading
// is heavier near the open and the close (density 1 + 2(1 - 2x)^2, normalised).
double volume_curve(double fraction) {
    const double x = std::clamp(fraction, 0.0, 1.0);
    const double edge = 1.0 - 2.0 * x;
    return (x + (1.0 - edge * edge * edge) / 3.0) / (5.0 / 3.0);
}

// Prices move in cents, and in hundredths of a cent below a dollar.
double round_price(double price) {
    const double scale = price >= 1.0 ? 100.0 : 10000.0;
    return std::max(std::round(price * scale) / scale, 0.0001);
}

// Adding 0.0 turns a negative zero into a plain one.
double round2(double value) { return std::round(value * 100.0) / 100.0 + 0.0; }

double percent_change(double now, double before) { return round2((now / before - 1.0) * 100.0); }

double relative_volume(std::int64_t vol, const SymbolSim& sim, double seconds) {
    const double expected = sim.average_volume * volume_curve(seconds / session_length);
    return expected > 0 ? round2(static_cast<double>(vol) / expected) : 0.0;
}

std::int64_t volume_per_minute(std::int64_t vol, double seconds) {
    return std::llround(static_cast<double>(vol) / std::max(seconds / 60.0, 1.0));
}

std::uint64_t chance_to_threshold(double p) {
    if (p >= 1.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(p * 0x1.0p64);
}

struct Generated {
    model::SymbolRow row;
    SymbolSim sim;
};

// Optional members that a few listings lack, as bits: name, chg, rvol, float, gap, mcap, sector.
constexpr unsigned absent_name = 1, absent_chg = 2, absent_rvol = 4, absent_float = 8, absent_gap = 16,
                   absent_mcap = 32, absent_sector = 64;

unsigned pick_absent_members(Rng& rng) {
    unsigned mask = 0;
    while (mask == 0) {
        for (unsigned bit = 1; bit <= absent_sector; bit <<= 1) {
            if (next_chance(rng, 0.35)) mask |= bit;
        }
    }
    return mask;
}

Generated make_symbol(Rng& rng, std::size_t index, const std::array<double, sector_names.size()>& sector_trend,
                      std::unordered_set<std::string>& tickers) {
    const std::size_t sector = pick_sector(rng);
    const Company company = make_company(rng, sector);

    Generated g;
    model::SymbolRow& row = g.row;
    SymbolSim& sim = g.sim;
    row.sym = make_ticker(rng, company, tickers);

    // A few symbols per hundred are today's movers: a large gap, heavy volume, wide swings.
    const bool mover = next_chance(rng, 0.05);
    sim.prev_close = round_price(std::clamp(std::exp(std::log(22.0) + 1.2 * next_normal(rng)), 0.4, 2500.0));
    double gap_percent;
    if (mover) {
        const double size = 4.0 + 30.0 * std::pow(next_unit(rng), 2.0);
        gap_percent = next_chance(rng, 0.75) ? size : -size * 0.6;
    } else {
        gap_percent = std::clamp(0.8 * next_normal(rng), -4.0, 4.0);
    }
    sim.open = round_price(sim.prev_close * (1.0 + gap_percent / 100.0));
    sim.daily_volatility = sector_volatility[sector] * std::exp(0.4 * next_normal(rng)) * (mover ? 2.5 : 1.0);
    sim.daily_trend = sector_trend[sector] + 0.5 * sim.daily_volatility * next_normal(rng) +
                      (mover ? 0.2 * gap_percent / 100.0 : 0.0);
    sim.average_volume = std::clamp(std::exp(std::log(900e3) + 1.4 * next_normal(rng)), 3e3, 2e8);
    sim.volume_level = mover ? 2.0 + 10.0 * next_unit(rng) : std::exp(0.35 * next_normal(rng));
    sim.trade_size = 20.0 + 80.0 * std::exp(0.5 * next_normal(rng));
    const double market_cap = std::clamp(std::exp(std::log(2e9) + 1.8 * next_normal(rng)), 2e7, 3e12);
    sim.shares_outstanding = std::round(market_cap / sim.prev_close);
    sim.events_per_second = std::clamp(0.1 * std::pow(sim.average_volume * sim.volume_level / 1e6, 0.45), 0.01, 6.0);
    sim.last_event = start_seconds - next_unit(rng) * std::min(60.0, 1.0 / sim.events_per_second);

    // Fixed strides rather than chance, so even a small market has a few of each.
    sim.halted = index % 100 == 37;
    const unsigned absent = index % 25 == 11 ? pick_absent_members(rng) : 0;
    sim.omit_absent = absent != 0 && next_chance(rng, 0.5);

    const auto shares_float = std::llround(sim.shares_outstanding * (0.35 + 0.6 * next_unit(rng)));
    if (!(absent & absent_name)) row.name = company.name;
    if (!(absent & absent_sector)) row.sector = std::string(sector_names[sector]);
    if (!(absent & absent_float)) row.float_ = shares_float;

    if (sim.halted) {
        // Listed but not traded yet today: no price, no change, no gap.
        if (!(absent & absent_rvol)) row.rvol = 0.0;
        if (!(absent & absent_mcap)) row.mcap = std::round(sim.shares_outstanding * sim.prev_close);
        return g;
    }

    const double elapsed = start_seconds / session_length;
    const double spread = sim.daily_volatility * std::sqrt(elapsed);
    row.last = round_price(sim.open * std::exp(sim.daily_trend * elapsed + spread * next_normal(rng)));
    row.hod = round_price(std::max(sim.open, row.last) * std::exp(0.25 * spread * std::abs(next_normal(rng))));
    row.hodc = row.hod > sim.open ? 1 + next_below(rng, mover ? 30 : 8) : 0;
    row.vol = std::max<std::int64_t>(100, std::llround(sim.average_volume * sim.volume_level * volume_curve(elapsed) *
                                                       std::exp(0.2 * next_normal(rng))));
    row.tc = std::max<std::int64_t>(1, std::llround(static_cast<double>(row.vol) / sim.trade_size));
    row.dvol = std::round(static_cast<double>(row.vol) * (sim.open + row.last + row.hod) / 3.0);
    row.vpm = volume_per_minute(row.vol, start_seconds);
    if (!(absent & absent_chg)) row.chg = percent_change(row.last, sim.prev_close);
    if (!(absent & absent_rvol)) row.rvol = relative_volume(row.vol, sim, start_seconds);
    if (!(absent & absent_gap)) row.gap = percent_change(sim.open, sim.prev_close);
    if (!(absent & absent_mcap)) row.mcap = std::round(sim.shares_outstanding * row.last);
    return g;
}

// One burst of trading since the symbol's last change: the price walks, volume and
// trades accrue, and the derived figures follow. Absent members stay absent.
void trade(model::SymbolRow& row, SymbolSim& sim, Rng& rng, double now) {
    const double elapsed = now - sim.last_event;
    sim.last_event = now;

    const double drift = sim.daily_trend / session_length * elapsed;
    const double swing = sim.daily_volatility * std::sqrt(elapsed / session_length);
    const double log_return = drift + swing * next_normal(rng);
    const double price = round_price(row.last * std::exp(log_return));

    const double expected = sim.average_volume * sim.volume_level *
                            (volume_curve(now / session_length) - volume_curve((now - elapsed) / session_length));
    // Volume swells with the size of the move, as it does around breakouts.
    const auto shares = std::max<std::int64_t>(
        1, std::llround(expected * std::exp(0.5 * next_normal(rng) - 0.125) * (1.0 + 40.0 * std::abs(log_return))));
    const auto trades = std::max<std::int64_t>(
        1, std::llround(static_cast<double>(shares) / sim.trade_size * std::exp(0.3 * next_normal(rng))));

    row.dvol = std::round(row.dvol + static_cast<double>(shares) * (row.last + price) / 2.0);
    row.last = price;
    row.vol += shares;
    row.tc += trades;
    if (price > row.hod) {
        row.hod = price;
        ++row.hodc;
    }
    row.vpm = volume_per_minute(row.vol, now);
    if (row.chg) row.chg = percent_change(price, sim.prev_close);
    if (row.rvol) row.rvol = relative_volume(row.vol, sim, now);
    if (row.mcap) row.mcap = std::round(sim.shares_outstanding * price);
}

}  // namespace

Market make_market(std::uint64_t seed, std::size_t symbols) {
    Market market;
    market.rng = make_rng(seed);
    market.session_seconds = start_seconds;
    Rng& rng = market.rng;

    // Sectors drift together, so some lead the day and others lag.
    std::array<double, sector_names.size()> sector_trend{};
    for (double& trend : sector_trend) trend = 0.012 * next_normal(rng);

    std::unordered_set<std::string> tickers;
    tickers.reserve(symbols * 2);
    std::vector<Generated> generated;
    generated.reserve(symbols);
    for (std::size_t i = 0; i < symbols; ++i) generated.push_back(make_symbol(rng, i, sector_trend, tickers));

    std::sort(generated.begin(), generated.end(),
              [](const Generated& a, const Generated& b) { return a.row.sym < b.row.sym; });
    market.rows.reserve(symbols);
    market.sims.reserve(symbols);
    for (auto& g : generated) {
        market.rows.push_back(std::move(g.row));
        market.sims.push_back(g.sim);
    }
    return market;
}

void step_market(Market& market, double seconds, std::vector<std::uint32_t>& changed) {
    changed.clear();
    market.session_seconds += seconds;
    if (seconds != market.threshold_step) {
        market.threshold_step = seconds;
        for (auto& sim : market.sims) {
            sim.event_threshold = chance_to_threshold(1.0 - std::exp(-sim.events_per_second * seconds));
        }
    }
    for (std::size_t i = 0; i < market.rows.size(); ++i) {
        SymbolSim& sim = market.sims[i];
        if (sim.halted || next_u64(market.rng) >= sim.event_threshold) continue;
        trade(market.rows[i], sim, market.rng, market.session_seconds);
        changed.push_back(static_cast<std::uint32_t>(i));
    }
}

}  // namespace tv::feed_tool
