/*
 * Runs the server's timed coroutines: the market tick, the recording's playback, the pings and the
 * periodic statistics. Each loop waits on its own steady timer and returns quietly when a wait
 * ends with an error, such as cancellation at shutdown. All of them reach the clients through
 * broadcast and add to the shared TickStats, which stats_loop prints and then resets.
 * next_tick_due gives tick_loop its fixed schedule.
 */
#include "server/ticks.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <boost/asio.hpp>

namespace tv::feed_tool {

namespace {

namespace asio = boost::asio;
using std::chrono::steady_clock;
using namespace std::chrono_literals;

// A wait yields its error code in a tuple instead of throwing, so a cancelled timer just ends its
// loop.
constexpr auto as_wait_result = asio::as_tuple(asio::use_awaitable);

constexpr auto stats_every = 10s;

// Fractional milliseconds, e.g. 1500 µs gives 1.5.
double milliseconds(steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

steady_clock::time_point next_tick_due(steady_clock::time_point due, steady_clock::time_point finished,
                                       steady_clock::duration interval) {
    // With a 100 ms interval and due at 1000: finishing at 2050 is 1050 ms behind, so the next
    // tick is due at 2150; finishing at 1250 gives 1100, already past, so the next wait returns at
    // once.
    if (finished - due > 10 * interval) return finished + interval;
    return due + interval;
}

asio::awaitable<void> tick_loop(Server& server) {
    const auto interval = std::chrono::milliseconds(server.options.interval_ms);
    asio::steady_timer timer(co_await asio::this_coro::executor);
    // The first tick comes one interval after the loop starts, not immediately.
    auto due = steady_clock::now() + interval;
    for (;;) {
        timer.expires_at(due);
        if (auto [ec] = co_await timer.async_wait(as_wait_result); ec) co_return;
        const auto started = steady_clock::now();
        const FeedMessage message = advance_feed(*server.feed);
        if (message) broadcast(server, message);
        const auto finished = steady_clock::now();

        TickStats& stats = server.stats;
        const double lateness = milliseconds(started - due);
        const double work = milliseconds(finished - started);
        ++stats.ticks;
        // Only a tick more than a whole interval behind counts as late; lateness_ms_max records
        // any delay.
        if (started - due > interval) ++stats.late_ticks;
        stats.lateness_ms_max = std::max(stats.lateness_ms_max, lateness);
        stats.work_ms_total += work;
        stats.work_ms_max = std::max(stats.work_ms_max, work);
        if (message) {
            ++stats.messages;
            stats.bytes += message->size();
        }
        // Uses `finished`, so the tick's own work counts toward the ten-interval restart.
        due = next_tick_due(due, finished, interval);
    }
}

// Sends each message of the recording when it is due; a late one goes at once,
// so the ones after it catch up.
asio::awaitable<void> replay_loop(Server& server) {
    Replay& replay = *server.replay;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    // The recording's time starts with the first client, who would otherwise
    // miss its first messages and get a snapshot made up of them instead.
    if (!server.client_joined) {
        // Whoever completes the first handshake calls this to cancel the wait below.
        server.on_first_client = [&timer] { timer.cancel(); };
        // A wait without end, left only by cancellation.
        timer.expires_at(steady_clock::time_point::max());
        co_await timer.async_wait(as_wait_result);
        // Cleared so nothing calls into this loop's timer once the wait is over.
        server.on_first_client = nullptr;
        // A cancellation with no client joined, as at shutdown, ends playback without starting it.
        if (!server.client_joined) co_return;
    }
    // Recording offsets count from here, so a message due at 2 s goes out 2 s after the first
    // client joined.
    const auto start = steady_clock::now();
    std::uint64_t played = 0;
    for (;;) {
        auto step = replay.next();
        if (!step) {
            server.failure = step.error();
            // Stopping the io_context makes run_server return the stored failure.
            server.io->stop();
            co_return;
        }
        // An empty step ends the recording; joining clients still get the last state from
        // joining_message.
        if (!step.value()) {
            std::printf("replay ended after %llu messages; serving the last state\n",
                        static_cast<unsigned long long>(played));
            std::fflush(stdout);
            co_return;
        }
        const auto due = start + std::chrono::duration_cast<steady_clock::duration>(step.value()->due);
        timer.expires_at(due);
        // A message already due waits no time, so late ones go out back to back.
        if (auto [ec] = co_await timer.async_wait(as_wait_result); ec) co_return;
        // The text is applied to the state before it is moved into the shared message.
        replay.state.apply(step.value()->text);
        const FeedMessage message = std::make_shared<const std::string>(std::move(step.value()->text));
        broadcast(server, message);
        ++played;

        TickStats& stats = server.stats;
        ++stats.ticks;
        ++stats.messages;
        stats.bytes += message->size();
        // Measured after the broadcast, so this lateness includes the time spent sending.
        stats.lateness_ms_max = std::max(stats.lateness_ms_max, milliseconds(steady_clock::now() - due));
    }
}

asio::awaitable<void> ping_loop(Server& server) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
        // Re-armed after each broadcast, so the period runs from the end of the previous one.
        timer.expires_after(std::chrono::seconds(server.options.ping_every_seconds));
        if (auto [ec] = co_await timer.async_wait(as_wait_result); ec) co_return;
        broadcast(server, ping_message());
    }
}

asio::awaitable<void> stats_loop(Server& server) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    for (;;) {
        timer.expires_after(stats_every);
        if (auto [ec] = co_await timer.async_wait(as_wait_result); ec) co_return;
        const TickStats& s = server.stats;
        // At least 1, so a period with no ticks prints averages of zero instead of dividing by
        // zero.
        const double ticks = static_cast<double>(std::max<std::uint64_t>(s.ticks, 1));
        std::fprintf(
            stderr,
            "ticks %llu, late %llu, max lateness %.1f ms, work %.2f ms avg %.2f ms max, "
            "%.0f KiB per message, %zu clients, %llu dropped\n",
            static_cast<unsigned long long>(s.ticks), static_cast<unsigned long long>(s.late_ticks), s.lateness_ms_max,
            s.work_ms_total / ticks, s.work_ms_max,
            static_cast<double>(s.bytes) / 1024.0 / static_cast<double>(std::max<std::uint64_t>(s.messages, 1)),
            server.clients.size(), static_cast<unsigned long long>(s.dropped_clients));
        // Resets every period so the figures cover ten seconds each, except dropped_clients, which
        // stays a running total.
        server.stats = TickStats{.dropped_clients = s.dropped_clients};
    }
}

}  // namespace tv::feed_tool
