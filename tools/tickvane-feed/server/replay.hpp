#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "recording/recording_reader.hpp"
#include "server/replay_state.hpp"

namespace tv::feed_tool {

// A recording played back: its messages in order, each due at its recorded
// distance from the first message, divided by `speed`. With `loop` the
// recording starts again one second after its last message, for ever.
class Replay {
public:
    using Duration = std::chrono::nanoseconds;

    struct Step {
        std::string text;
        Duration due;  // from the start of the replay
    };

    // Checks the whole recording first, so a bad line is reported before
    // anything is served.
    static base::Result<Replay> open(const std::string& path, double speed, bool loop);

    const RecordingSummary& summary() const { return summary_; }

    // The next message; nothing once a recording played once has ended.
    base::Result<std::optional<Step>> next();

    // What a client holds after the messages returned so far.
    ReplayState state;

private:
    Replay(RecordingReader reader, RecordingSummary summary, double speed, bool loop)
        : reader_(std::move(reader)), summary_(summary), speed_(speed), loop_(loop) {}

    RecordingReader reader_;
    RecordingSummary summary_;
    double speed_;
    bool loop_;
    Duration round_start_{0};
    Duration last_due_{0};
};

// When a message recorded `since_first_us` after the first one is due in a
// round that starts at `round_start`, at `speed`.
Replay::Duration replay_due(Replay::Duration round_start, std::int64_t since_first_us, double speed);

}  // namespace tv::feed_tool
