#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tv::model {

// The clock the feed's changes are dated by, and the frames that show them;
// only a build for tests runs another.
using Clock = std::chrono::steady_clock::time_point (*)();
using TimePoint = std::chrono::steady_clock::time_point;

// Where the feed task is in its loop.
enum class FeedPhase {
    connecting,  // an attempt is under way
    open,        // the WebSocket is open
    waiting,     // the attempt failed or the connection ended; the pause before the next
};

// The feed's condition as the feed path met it, each change dated as it
// happened: the one record the status line and the feed tool read.
struct FeedStatus {
    FeedPhase phase = FeedPhase::connecting;
    TimePoint phase_since{};
    // Since when it has been down: the connection's loss, or the first attempt.
    TimePoint down_since{};
    // When rows were last applied, over all connections; none before any.
    std::optional<TimePoint> rows_applied;
    // Messages of the open connection that lost rows, or may have: a new
    // connection counts afresh.
    std::uint64_t rows_lost = 0;
    // Why the last attempt failed or the last connection ended, in a few plain
    // words; empty before any.
    std::string failure;
    // While waiting, the pause before the next attempt.
    std::chrono::steady_clock::duration retry_wait{};
    bool begun = false;  // an attempt has been begun

    bool open() const { return phase == FeedPhase::open; }
};

// How long an open connection may bring no rows before the figures count as
// old: the status line then says so, and the feed tool fails.
inline constexpr std::chrono::seconds quiet_after{30};

// How long the open connection has brought no rows at `now`: since rows were
// last applied, or since it opened if that was later.
std::chrono::steady_clock::duration feed_quiet_for(const FeedStatus& status, TimePoint now);

// The changes, each at `now`. A connection open when an attempt begins or
// ends (one that vanished) counts as lost then.
void feed_attempt_begun(FeedStatus& status, TimePoint now);
void feed_opened(FeedStatus& status, TimePoint now);
// The open connection ended; the attempt ends next.
void feed_connection_lost(FeedStatus& status, TimePoint now);
void feed_rows_applied(FeedStatus& status, TimePoint now);
void feed_rows_lost(FeedStatus& status);
void feed_attempt_ended(FeedStatus& status, std::string failure, std::chrono::steady_clock::duration retry_wait,
                        TimePoint now);

}  // namespace tv::model
