// Applying decoded messages to the state record, which happens with the state
// mutex held: a 5,000-row snapshot and a 200-row update into a market of the
// same symbols, and a 100,000-row snapshot (the longest single hold a feed
// can cause), stored anew or written over the stored rows. The reference is moving the same rows once into a reserved
// list, the least any apply that moves rather than copies must do.
// Each iteration needs fresh decoded rows (applying moves them out), so the
// copy is made outside the timed region and the time is taken by hand.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "decoded_rows.hpp"
#include "feed/decode/staged_rows.hpp"
#include "feed_text.hpp"
#include "model/app.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A record already holding `market` rows, as after the first snapshot.
tv::model::App market_app(int market) {
    tv::model::App app = tv::model::App::create(50);
    tv::model::apply_snapshot(app, decoded_rows(tv::test_support::market_message("snapshot", market, 0, 1)));
    return app;
}

void report(benchmark::State& state, std::size_t rows) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows));
}

// Arguments: rows in the message, rows already in the record.
void BM_ApplySnapshot(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::vector<tv::model::SymbolRow> decoded =
        decoded_rows(tv::test_support::market_message("snapshot", rows, 0, 2));
    if (decoded.size() != static_cast<std::size_t>(rows)) state.SkipWithError("decoder rejected the snapshot");
    tv::model::App app = market_app(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::vector<tv::model::SymbolRow> message = decoded;
        const auto start = Clock::now();
        tv::model::apply_snapshot(app, std::move(message));
        state.SetIterationTime(seconds_since(start));
        // The moved-from rows are freed by the caller, outside the lock.
    }
    if (app.rows.size() != static_cast<std::size_t>(rows)) state.SkipWithError("wrong row count after apply");
    report(state, decoded.size());
}

// The same, the snapshot staged as it arrived and written over the stored
// rows, which the feed does with the mutex held throughout.
void BM_ApplyStagedSnapshot(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    tv::feed::StagedRows staged;
    for (const tv::model::SymbolRow& row : decoded_rows(tv::test_support::market_message("snapshot", rows, 0, 2)))
        staged.add(row);
    tv::model::App app = market_app(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        tv::feed::StagedRows::Reader reader(staged);
        const auto start = Clock::now();
        tv::model::apply_snapshot(app, staged.size(), [&reader](tv::model::SymbolRow& row) { reader.next(row); });
        state.SetIterationTime(seconds_since(start));
    }
    if (app.rows.size() != static_cast<std::size_t>(rows)) state.SkipWithError("wrong row count after apply");
    report(state, staged.size());
}

// Arguments: rows in the message, rows already in the record. The update's
// symbols are spread over the market, all already present.
void BM_ApplyUpdate(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const int market = static_cast<int>(state.range(1));
    std::vector<tv::model::SymbolRow> decoded;
    for (int i = 0; i < rows; ++i) {
        std::vector<tv::model::SymbolRow> one =
            decoded_rows(tv::test_support::market_message("update", 1, i * (market / rows), 3 + i));
        decoded.push_back(std::move(one.at(0)));
    }
    tv::model::App app = market_app(market);
    for (auto _ : state) {
        std::vector<tv::model::SymbolRow> message = decoded;
        const auto start = Clock::now();
        tv::model::apply_update(app, std::move(message));
        state.SetIterationTime(seconds_since(start));
    }
    if (app.rows.size() != static_cast<std::size_t>(market)) state.SkipWithError("update added rows");
    report(state, decoded.size());
}

// The floor: every row moved once into a list that already has room.
void BM_reference_MoveRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::vector<tv::model::SymbolRow> decoded =
        decoded_rows(tv::test_support::market_message("snapshot", rows, 0, 2));
    std::vector<tv::model::SymbolRow> target;
    target.reserve(decoded.size());
    for (auto _ : state) {
        std::vector<tv::model::SymbolRow> message = decoded;
        target.clear();
        const auto start = Clock::now();
        for (tv::model::SymbolRow& row : message) target.push_back(std::move(row));
        benchmark::DoNotOptimize(target.data());
        state.SetIterationTime(seconds_since(start));
    }
    report(state, decoded.size());
}

}  // namespace

BENCHMARK(BM_ApplySnapshot)
    ->Args({5'000, 5'000})
    ->Args({100'000, 100'000})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyStagedSnapshot)
    ->Args({5'000, 5'000})
    ->Args({100'000, 100'000})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyUpdate)->Args({200, 5'000})->Args({200, 100'000})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_reference_MoveRows)->Arg(200)->Arg(5'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMicrosecond);
