// One whole frame at 120 x 40 as the main loop builds it (the summary panel and
// the symbol table under the state mutex, then the differential write of the
// changed cells), against a bare pass over the same rows as the floor any
// frame has to pay.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/app.hpp"
#include "model/get_rows.hpp"
#include "shell/frame.hpp"
#include "shell/terminal.hpp"
#include "tui/buffer.hpp"
#include "view/summary_view.hpp"
#include "view/table_view.hpp"

namespace {

constexpr TerminalSize terminal_size{120, 40};
constexpr Rect screen{0, 0, 120, 40};
constexpr Rect summary_region{0, 0, 120, 6};
constexpr Rect table_region{0, 6, 120, 34};

// A market of `count` rows with every optional member present in most rows,
// drawn from a fixed seed so runs compare.
App market(std::size_t count, std::uint64_t max_rows) {
    static const std::array<const char*, 11> sectors{
        "Technology", "Healthcare", "Financials", "Energy", "Industrials", "Utilities",
        "Materials", "Real Estate", "Consumer Staples", "Consumer Discretionary", "Communication"};
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> price(0.5, 500.0);
    std::uniform_real_distribution<double> change(-25.0, 25.0);
    std::uniform_real_distribution<double> ratio(0.0, 8.0);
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
        row.name = "Company " + std::to_string(i) + " Holdings";
        row.last = price(random);
        if (i % 10 != 0) row.chg = change(random);
        row.vol = shares(random);
        if (i % 7 != 0) row.rvol = ratio(random);
        if (i % 5 != 0) row.gap = change(random) / 2;
        row.hod = row.last * 1.02;
        row.hodc = highs(random) > 8 ? highs(random) : 0;
        row.dvol = row.last * static_cast<double>(row.vol);
        if (i % 3 != 0) row.sector = sectors[i % sectors.size()];
        row.tc = row.vol / 100;
        row.vpm = row.vol / 390;
        rows.push_back(std::move(row));
    }
    App app = App::create(max_rows);
    apply_snapshot(app, std::move(rows));
    return app;
}

// The reference: one visit of every row reading a few members.
void BM_BarePass(benchmark::State& state) {
    App app = market(static_cast<std::size_t>(state.range(0)), 50);
    for (auto _ : state) {
        std::int64_t volume = 0;
        std::size_t listed = 0;
        for (const SymbolRow& row : app.rows) {
            if (row.last > 0) ++listed;
            volume += row.vol;
        }
        benchmark::DoNotOptimize(volume);
        benchmark::DoNotOptimize(listed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GetRows(benchmark::State& state) {
    App app = market(static_cast<std::size_t>(state.range(0)), static_cast<std::uint64_t>(state.range(1)));
    for (auto _ : state) {
        std::vector<SymbolRow> rows = get_rows(app);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The summary panel alone: a few passes over every row.
void BM_Summary(benchmark::State& state) {
    App app = market(static_cast<std::size_t>(state.range(0)), 50);
    Buffer frame = Buffer::empty(screen);
    for (auto _ : state) {
        render_summary(app, summary_region, frame);
        benchmark::DoNotOptimize(frame.content().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The renderers alone, into a blank buffer.
void BM_Render(benchmark::State& state) {
    App app = market(static_cast<std::size_t>(state.range(0)), static_cast<std::uint64_t>(state.range(1)));
    Buffer frame = Buffer::empty(screen);
    for (auto _ : state) {
        frame.reset();
        render_summary(app, summary_region, frame);
        render_table(app, table_region, frame);
        benchmark::DoNotOptimize(frame.content().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole frame. The scroll offset alternates between 0 and 1, so every data
// row of the table moves and the diff has a full table of cells to send, as on
// a frame after a key press.
void BM_Frame(benchmark::State& state) {
    SharedApp shared;
    shared.app = market(static_cast<std::size_t>(state.range(0)), static_cast<std::uint64_t>(state.range(1)));
    Screen terminal_screen = Screen::blank(terminal_size);
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        shared.app.scroll ^= 1;
        out.clear();
        compose_frame(terminal_screen, terminal_size, shared, false, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// Rows in the market, and the row limit: the default, and every row listed.
void market_sizes(benchmark::internal::Benchmark* bench) {
    for (std::int64_t rows : {10'000, 100'000}) {
        bench->Args({rows, 50});
        bench->Args({rows, rows});
    }
}

}  // namespace

BENCHMARK(BM_BarePass)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetRows)->Apply(market_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Summary)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Render)->Apply(market_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Apply(market_sizes)->Unit(benchmark::kMicrosecond);
