// One whole frame at 120 x 40 as the main loop builds it (the summary panel and
// the symbol table under the state mutex, then the differential write of the
// changed cells), against a bare pass over the same rows as the floor any
// frame has to pay, on the demo server's market.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_market.hpp"
#include "market/market.hpp"
#include "model/app.hpp"
#include "model/get_rows.hpp"
#include "shell/frame.hpp"
#include "shell/terminal.hpp"
#include "tui/output/buffer.hpp"
#include "view/summary_view.hpp"
#include "view/table_view.hpp"

namespace {

constexpr tv::tui::TerminalSize terminal_size{120, 40};
constexpr tv::tui::Rect screen{0, 0, 120, 40};
constexpr tv::tui::Rect summary_region{0, 0, 120, 6};
constexpr tv::tui::Rect table_region{0, 6, 120, 34};

// The reference: one visit of every row reading a few members.
void BM_BarePass(benchmark::State& state) {
    tv::model::App app = demo_app(static_cast<std::size_t>(state.range(0)), 50);
    for (auto _ : state) {
        std::int64_t volume = 0;
        std::size_t listed = 0;
        for (const tv::model::SymbolRow& row : app.rows) {
            if (row.last > 0) ++listed;
            volume += row.vol;
        }
        benchmark::DoNotOptimize(volume);
        benchmark::DoNotOptimize(listed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GetRows(benchmark::State& state) {
    tv::model::App app = demo_app(static_cast<std::size_t>(state.range(0)), static_cast<std::uint64_t>(state.range(1)));
    for (auto _ : state) {
        std::vector<tv::model::SymbolRow> rows = tv::model::get_rows(app);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The summary panel alone: a few passes over every row.
void BM_Summary(benchmark::State& state) {
    tv::model::App app = demo_app(static_cast<std::size_t>(state.range(0)), 50);
    tv::tui::Buffer frame = tv::tui::Buffer::empty(screen);
    for (auto _ : state) {
        tv::view::render_summary(app, summary_region, frame);
        benchmark::DoNotOptimize(frame.content().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The renderers alone, into a blank buffer.
void BM_Render(benchmark::State& state) {
    tv::model::App app = demo_app(static_cast<std::size_t>(state.range(0)), static_cast<std::uint64_t>(state.range(1)));
    tv::tui::Buffer frame = tv::tui::Buffer::empty(screen);
    for (auto _ : state) {
        frame.reset();
        tv::view::render_summary(app, summary_region, frame);
        tv::view::render_table(app, table_region, frame);
        benchmark::DoNotOptimize(frame.content().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole frame. The scroll offset alternates between 0 and 1, so every data
// row of the table moves and the diff has a full table of cells to send, as on
// a frame after a key press.
void BM_Frame(benchmark::State& state) {
    tv::model::SharedApp shared;
    shared.app = demo_app(static_cast<std::size_t>(state.range(0)), static_cast<std::uint64_t>(state.range(1)));
    tv::shell::Screen terminal_screen = tv::shell::Screen::blank(terminal_size);
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        shared.app.view.scroll ^= 1;
        out.clear();
        tv::shell::compose_frame(terminal_screen, terminal_size, shared, false, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// A pass in which nothing changed: no row, no key, no size.
void BM_UnchangedFrame(benchmark::State& state) {
    tv::model::SharedApp shared;
    shared.app = demo_app(static_cast<std::size_t>(state.range(0)), 50);
    tv::shell::Screen terminal_screen = tv::shell::Screen::blank(terminal_size);
    std::string out;
    tv::shell::compose_frame(terminal_screen, terminal_size, shared, false, out);
    for (auto _ : state) {
        out.clear();
        tv::shell::compose_frame(terminal_screen, terminal_size, shared, false, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes/frame"] = static_cast<double>(out.size());
}

// The frame the running client draws ten times a second: the demo market moves
// on by 100 ms and its changed rows are applied as one update (untimed), then
// one frame is composed. With `cold` set, 64 MB are touched between frames
// (untimed), as the decoding of the feed and other processes do to the caches
// in the 100 ms between two frames of the real client: the cold figure is the
// one that predicts the client's whole-process cost.
void frame_after_update(benchmark::State& state, const tv::model::ViewState& view) {
    const auto symbols = static_cast<std::size_t>(state.range(0));
    const bool cold = state.range(1) != 0;
    tv::feed_tool::Market market = tv::feed_tool::make_market(3, symbols);
    tv::model::SharedApp shared;
    shared.app = tv::model::App::create(50);
    shared.app.view = view;
    tv::model::apply_snapshot(shared.app, std::vector<tv::model::SymbolRow>(market.rows));
    tv::shell::Screen terminal_screen = tv::shell::Screen::blank(terminal_size);
    std::string out;
    tv::shell::compose_frame(terminal_screen, terminal_size, shared, false, out);
    std::vector<std::uint32_t> changed;
    std::vector<char> other_work(cold ? 64 << 20 : 0, 1);
    std::size_t bytes = 0;
    std::size_t updated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tv::feed_tool::step_market(market, 0.1, changed);
        std::vector<tv::model::SymbolRow> update;
        update.reserve(changed.size());
        for (std::uint32_t i : changed) update.push_back(market.rows[i]);
        updated += update.size();
        tv::model::apply_update(shared.app, std::move(update));
        for (std::size_t i = 0; i < other_work.size(); i += 64) other_work[i]++;
        out.clear();
        state.ResumeTiming();
        tv::shell::compose_frame(terminal_screen, terminal_size, shared, false, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["bytes/frame"] = static_cast<double>(bytes) / frames;
    state.counters["rows/update"] = static_cast<double>(updated) / frames;
}

void BM_FrameAfterUpdate(benchmark::State& state) { frame_after_update(state, {}); }

// The same on "8:All" sorted by a click on the Last header: each listed row's
// key is made from the row itself, not read from the keys kept beside it.
void BM_SortedFrameAfterUpdate(benchmark::State& state) {
    frame_after_update(state, {.tab = 7, .sort = tv::model::ColumnSort{tv::model::SortColumn::Last, false}});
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
BENCHMARK(BM_FrameAfterUpdate)
    ->ArgsProduct({{10'000, 100'000}, {0, 1}})
    ->ArgNames({"rows", "cold"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedFrameAfterUpdate)
    ->ArgsProduct({{10'000, 100'000}, {0, 1}})
    ->ArgNames({"rows", "cold"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
