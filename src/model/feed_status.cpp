/*
 * Moves the feed's status record through its phases, dating each change at the caller's `now`;
 * enter() sets the phase and its start, and dates the loss on leaving open.
 */
#include "model/feed_status.hpp"

#include <algorithm>
#include <utility>

namespace tv::model {

namespace {

void enter(FeedStatus& status, FeedPhase phase, TimePoint now) {
    // Only leaving open dates the loss, so connecting then waiting keeps the earlier time.
    if (status.phase == FeedPhase::open && phase != FeedPhase::open) status.down_since = now;
    status.phase = phase;
    status.phase_since = now;
}

}  // namespace

std::chrono::steady_clock::duration feed_quiet_for(const FeedStatus& status, TimePoint now) {
    const TimePoint fresh =
        status.rows_applied ? std::max(*status.rows_applied, status.phase_since) : status.phase_since;
    return now - fresh;
}

void feed_attempt_begun(FeedStatus& status, TimePoint now) {
    // Only the first attempt dates down_since here; later losses are dated by enter().
    if (!status.begun) status.down_since = now;
    status.begun = true;
    enter(status, FeedPhase::connecting, now);
}

void feed_opened(FeedStatus& status, TimePoint now) {
    enter(status, FeedPhase::open, now);
    status.rows_lost = 0;
}

void feed_connection_lost(FeedStatus& status, TimePoint now) {
    if (status.open()) enter(status, FeedPhase::connecting, now);
}

void feed_rows_applied(FeedStatus& status, TimePoint now) { status.rows_applied = now; }

void feed_rows_lost(FeedStatus& status) { ++status.rows_lost; }

void feed_attempt_ended(FeedStatus& status, std::string failure, std::chrono::steady_clock::duration retry_wait,
                        TimePoint now) {
    enter(status, FeedPhase::waiting, now);
    status.failure = std::move(failure);
    status.retry_wait = retry_wait;
}

}  // namespace tv::model
