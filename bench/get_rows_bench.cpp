// The row query behind every frame and every Down/PageDown, against a bare pass
// over the same rows (summing `last`) as the floor any query has to pay.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/app.hpp"
#include "model/get_rows.hpp"

namespace {

// `count` rows from a fixed seed; one name in twenty is not ASCII, so the
// search also pays for the full Unicode mapping now and then.
App market(std::size_t count) {
    static const std::array<const char*, 4> suffixes{" Holdings", " Inc", " Société Générale", " Corp"};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> price(0.5, 500.0);
    std::uniform_real_distribution<double> change(-25.0, 25.0);
    std::uniform_int_distribution<std::int64_t> shares(0, 50'000'000);
    std::uniform_int_distribution<std::uint32_t> highs(0, 12);
    std::vector<SymbolRow> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        SymbolRow row;
        for (std::size_t n = i;; n /= 26) {
            row.sym += static_cast<char>('A' + n % 26);
            if (n < 26) break;
        }
        row.name = "Company " + std::to_string(i) + suffixes[i % 20 == 0 ? 2 : i % 2 * 3];
        row.last = price(random);
        if (i % 10 != 0) row.chg = change(random);
        row.vol = shares(random);
        if (i % 5 != 0) row.gap = change(random) / 2;
        row.hod = row.last * 1.02;
        row.hodc = highs(random) > 8 ? highs(random) : 0;
        row.dvol = row.last * static_cast<double>(row.vol);
        row.sector = "Technology";
        row.tc = row.vol / 100;
        row.vpm = row.vol / 390;
        rows.push_back(std::move(row));
    }
    App app = App::create(50);
    apply_snapshot(app, std::move(rows));
    return app;
}

// Arguments: rows, tab, search (0: none; 1: "zq", which few symbols hold, so
// nearly every name is upper-cased and searched).
App prepared(const benchmark::State& state) {
    App app = market(static_cast<std::size_t>(state.range(0)));
    app.tab = static_cast<std::uint64_t>(state.range(1));
    app.search = state.range(2) != 0 ? "zq" : "";
    return app;
}

void BM_BarePass(benchmark::State& state) {
    const App app = market(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (const SymbolRow& row : app.rows) {
            sum += row.last;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BarePass)->Arg(1'000)->Arg(10'000)->Arg(100'000);

void BM_GetRows(benchmark::State& state) {
    const App app = prepared(state);
    for (auto _ : state) {
        std::vector<SymbolRow> rows = get_rows(app);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_GetRows)->ArgsProduct({{1'000, 10'000, 100'000}, {0, 7}, {0, 1}})->ArgNames({"rows", "tab", "search"});

void BM_CountRows(benchmark::State& state) {
    const App app = prepared(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(count_rows(app));
    }
}
BENCHMARK(BM_CountRows)->ArgsProduct({{100'000}, {0, 7}, {0, 1}})->ArgNames({"rows", "tab", "search"});

}  // namespace
