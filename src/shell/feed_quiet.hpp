#pragma once

#include <chrono>
#include <cstdint>

#include "model/app.hpp"

namespace tv::shell {

// The clock frames are dated by; only a build for tests runs another.
using FrameClock = std::chrono::steady_clock::time_point (*)();

// How long the open connection has brought nothing. The feed task counts what
// arrives; the first frame that sees a new count, or a new connection, dates
// it, so an arrival is dated at most one frame late.
class FeedQuiet {
public:
    // Call with the state mutex held. Zero while disconnected.
    std::chrono::steady_clock::duration update(const model::App& app, std::chrono::steady_clock::time_point now) {
        if (app.heard != heard_ || app.connected != connected_ || !dated_) {
            heard_ = app.heard;
            connected_ = app.connected;
            since_ = now;
            dated_ = true;
        }
        return connected_ && now > since_ ? now - since_ : std::chrono::steady_clock::duration::zero();
    }

private:
    std::uint64_t heard_ = 0;
    bool connected_ = false;
    bool dated_ = false;
    std::chrono::steady_clock::time_point since_{};
};

}  // namespace tv::shell
