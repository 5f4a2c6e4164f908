/*
 * Plays a recording back as timed steps. Each call to next reads the following message and
 * computes when it is due, relative to the start of the replay, by dividing its recorded offset
 * from the first message by speed. With looping, reaching the end of the file rewinds the reader
 * and starts a new round one gap after the last due time, so due times keep growing across rounds.
 */
#include "server/replay.hpp"

#include <cmath>

namespace tv::feed_tool {

namespace {

// The pause between the last message of a round and the first of the next.
constexpr std::chrono::seconds round_gap{1};

}  // namespace

Replay::Duration replay_due(Replay::Duration round_start, std::int64_t since_first_us, double speed) {
    // For example, a message 2,500,000 µs after the first, at speed 2, is due 1,250,000,000 ns
    // after round_start. The value is rounded to whole nanoseconds before the cast.
    const double nanoseconds = std::round(static_cast<double>(since_first_us) * 1000.0 / speed);
    return round_start + Replay::Duration(static_cast<Replay::Duration::rep>(nanoseconds));
}

base::Result<Replay> Replay::open(const std::string& path, double speed, bool loop) {
    auto summary = check_recording(path);
    if (!summary) return summary.error();
    auto reader = RecordingReader::open(path);
    if (!reader) return reader.error();
    return Replay(std::move(reader.value()), summary.value(), speed, loop);
}

base::Result<std::optional<Replay::Step>> Replay::next() {
    auto message = reader_.next();
    if (!message) return message.error();
    if (!message.value()) {
        if (!loop_) return std::optional<Step>();
        if (auto rewound = reader_.rewind(); !rewound) return rewound.error();
        // last_due_ still holds the due time of the previous round's final message, so the new
        // round begins one second after it.
        round_start_ = last_due_ + round_gap;
        message = reader_.next();
        if (!message) return message.error();
        // The file was checked; emptied since, it ends the replay.
        if (!message.value()) return std::optional<Step>();
    }
    last_due_ = replay_due(round_start_, message.value()->at_us - summary_.first_at_us, speed_);
    return std::optional<Step>(Step{std::move(message.value()->text), last_due_});
}

}  // namespace tv::feed_tool
