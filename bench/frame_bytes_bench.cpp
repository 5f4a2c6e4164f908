// Bytes one frame writes to the terminal at 120 x 40, composed exactly as the
// main loop does (renderers into the next buffer, then the differential
// write), beside the least such a frame can send: the text of the cells that
// changed, the closing reset "\x1b[0m" and the cursor hide "\x1b[?25l".

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decoded_rows.hpp"
#include "feed_text.hpp"
#include "model/app.hpp"
#include "model/get_rows.hpp"
#include "shell/frame.hpp"
#include "shell/terminal.hpp"

namespace {

constexpr tv::tui::TerminalSize terminal_size{120, 40};
constexpr std::string_view closing = "\x1b[0m\x1b[?25l";

// The text of every cell that differs between two frames: what any terminal
// protocol must carry to show the change.
std::size_t changed_cell_bytes(const tv::tui::Buffer& before, const tv::tui::Buffer& after) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < after.content().size(); ++i) {
        if (before.content()[i] != after.content()[i]) bytes += after.content()[i].symbol.size();
    }
    return bytes;
}

struct Market {
    tv::model::SharedApp shared;
    tv::shell::Screen screen = tv::shell::Screen::blank(terminal_size);
    std::string out;

    explicit Market(int rows) {
        shared.app = tv::model::App::create(50);
        tv::model::apply_snapshot(shared.app, decoded_rows(tv::test_support::market_message("snapshot", rows, 0, 5)));
        compose();  // the first frame paints everything
    }
    std::size_t compose() {
        out.clear();
        tv::shell::compose_frame(screen, terminal_size, shared, false, out);
        return out.size();
    }
};

void report(benchmark::State& state, std::size_t bytes, std::size_t limit) {
    state.counters["bytes/frame"] = static_cast<double>(bytes);
    state.counters["limit_bytes"] = static_cast<double>(limit);
    state.counters["x_limit"] = static_cast<double>(bytes) / static_cast<double>(limit);
}

// Nothing changed since the last frame.
void BM_IdleFrameBytes(benchmark::State& state) {
    Market market(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = market.compose();
        benchmark::DoNotOptimize(market.out.data());
    }
    if (market.out.find('\x1b', 0) != 0) state.SkipWithError("idle frame is not only escape sequences");
    report(state, bytes, closing.size());
}

// The price of the first listed row changes between frames (back and forth,
// so every frame has exactly that one change); its place in the list and
// every summary figure stay the same.
void BM_OnePriceFrameBytes(benchmark::State& state) {
    Market market(static_cast<int>(state.range(0)));
    std::string sym = tv::model::get_rows(market.shared.app).at(0).sym;
    tv::model::SymbolRow row = market.shared.app.rows.at(sym);
    const double prices[2] = {row.last, row.last + 0.37};
    int turn = 0;
    auto change_price = [&] {
        turn ^= 1;
        row.last = prices[turn];
        std::lock_guard lock(market.shared.mutex);
        tv::model::apply_update(market.shared.app, {row});
    };
    // One change measured outside the loop for the limit.
    const tv::tui::Buffer before = market.screen.previous;
    change_price();
    market.compose();
    const std::size_t limit = changed_cell_bytes(before, market.screen.previous) + closing.size();
    std::size_t bytes = 0;
    for (auto _ : state) {
        change_price();
        bytes = market.compose();
        benchmark::DoNotOptimize(market.out.data());
    }
    report(state, bytes, limit);
}

}  // namespace

BENCHMARK(BM_IdleFrameBytes)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnePriceFrameBytes)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
