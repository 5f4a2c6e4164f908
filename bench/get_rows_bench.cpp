// The row query behind every frame and every Down/PageDown, against a bare pass
// over the same rows (summing `last`) as the floor any query has to pay, on
// the demo server's market.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo_market.hpp"
#include "model/app.hpp"
#include "model/get_rows.hpp"

namespace {

tv::model::App market(std::size_t count) { return demo_app(count, 50); }

// Arguments: rows, tab, search (0: none; 1: "zq", which few symbols hold, so
// nearly every name is upper-cased and searched).
tv::model::App prepared(const benchmark::State& state) {
    tv::model::App app = market(static_cast<std::size_t>(state.range(0)));
    app.view.tab = static_cast<std::uint64_t>(state.range(1));
    app.view.search = state.range(2) != 0 ? "zq" : "";
    return app;
}

void BM_BarePass(benchmark::State& state) {
    const tv::model::App app = market(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (const tv::model::SymbolRow& row : app.rows) {
            sum += row.last;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BarePass)->Arg(1'000)->Arg(10'000)->Arg(100'000);

void BM_GetRows(benchmark::State& state) {
    const tv::model::App app = prepared(state);
    for (auto _ : state) {
        std::vector<tv::model::SymbolRow> rows = tv::model::get_rows(app);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_GetRows)->ArgsProduct({{1'000, 10'000, 100'000}, {0, 7}, {0, 1}})->ArgNames({"rows", "tab", "search"});

void BM_CountRows(benchmark::State& state) {
    const tv::model::App app = prepared(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tv::model::count_rows(app));
    }
}
BENCHMARK(BM_CountRows)->ArgsProduct({{100'000}, {0, 7}, {0, 1}})->ArgNames({"rows", "tab", "search"});

}  // namespace
