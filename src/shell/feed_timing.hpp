#pragma once

#include <chrono>
#include <cstdint>

#include "model/app.hpp"
#include "view/status_lead.hpp"

namespace tv::shell {

// The clock frames are dated by; only a build for tests runs another.
using FrameClock = std::chrono::steady_clock::time_point (*)();

// Dates what the feed task counts: the first frame that sees applied rows, a
// connection opened or lost, or an attempt ended dates the change, so each is
// dated at most one frame late, and by the frames' clock alone.
class FeedTiming {
public:
    // Call with the state mutex held.
    view::FeedTimes update(const model::App& app, std::chrono::steady_clock::time_point now) {
        const model::FeedState& feed = app.feed;
        // A connection opened and lost again between two frames counts too.
        const bool new_state = !dated_ || app.connected != connected_ || feed.opened != opened_;
        if (new_state || feed.applied != applied_) data_since_ = now;
        if (new_state) down_since_ = now;
        if (!dated_ || feed.ended != ended_) ended_at_ = now;
        dated_ = true;
        applied_ = feed.applied;
        connected_ = app.connected;
        opened_ = feed.opened;
        ended_ = feed.ended;

        view::FeedTimes times;
        if (app.connected) {
            times.quiet = now - data_since_;
        } else {
            times.down = now - down_since_;
            if (feed.ended > 0 && !feed.attempting()) times.next_try = ended_at_ + feed.retry_wait - now;
        }
        return times;
    }

private:
    bool dated_ = false;
    std::uint64_t applied_ = 0;
    bool connected_ = false;
    std::uint64_t opened_ = 0;
    std::uint64_t ended_ = 0;
    std::chrono::steady_clock::time_point data_since_{};
    std::chrono::steady_clock::time_point down_since_{};
    std::chrono::steady_clock::time_point ended_at_{};
};

}  // namespace tv::shell
