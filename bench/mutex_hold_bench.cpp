// The longest wait for the state mutex while a feed burst arrives through the
// real path (decode without the lock, apply with it): a snapshot of the whole
// market, decoded as it arrives in 64 KiB pieces and written over the stored
// rows with the lock held throughout, followed by updates, as after a reconnect. A prober thread stands in
// for the main loop, taking the lock every 0.2 ms and timing how long it
// waited; the worst wait is how late a frame or key could be.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "decoded_rows.hpp"
#include "feed/connect/feed_apply.hpp"
#include "feed_text.hpp"
#include "model/app.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Arguments: rows in the market; each burst is one snapshot of them and then
// 20 updates of 2,000 rows.
void BM_FeedBurstLongestWait(benchmark::State& state) {
    const int market = static_cast<int>(state.range(0));
    const std::string snapshot = tv::test_support::market_message("snapshot", market, 0, 11);
    std::vector<std::string> updates;
    for (int i = 0; i < 20; ++i)
        updates.push_back(tv::test_support::market_message("update", 2'000, (i * 2'000) % market, 12 + i));

    tv::model::SharedApp shared;
    shared.app = tv::model::App::create(50);
    tv::feed::apply_feed_text(shared, snapshot);

    std::atomic<bool> running{true};
    std::atomic<std::int64_t> longest_ns{0};
    std::thread prober([&] {
        while (running.load(std::memory_order_relaxed)) {
            const auto start = Clock::now();
            { std::lock_guard lock(shared.mutex); }
            const std::int64_t waited = std::chrono::nanoseconds(Clock::now() - start).count();
            if (waited > longest_ns.load(std::memory_order_relaxed))
                longest_ns.store(waited, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (auto _ : state) {
        tv::feed::StreamedReader stream;
        for (std::size_t at = 0; at < snapshot.size(); at += 64 * 1024)
            stream.append(std::string_view(snapshot).substr(at, 64 * 1024));
        tv::feed::apply_streamed_message(shared, stream.finish());
        for (const std::string& update : updates) tv::feed::apply_feed_text(shared, update);
    }
    running = false;
    prober.join();
    {
        std::lock_guard lock(shared.mutex);
        if (shared.app.rows.size() != static_cast<std::size_t>(market)) state.SkipWithError("wrong row count");
    }
    state.counters["longest_wait_ms"] = static_cast<double>(longest_ns.load()) / 1e6;
    // A frame is due every 100 ms; a wait near that makes one visibly late.
    state.counters["frame_interval_ms"] = 100;
}

}  // namespace

BENCHMARK(BM_FeedBurstLongestWait)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);
