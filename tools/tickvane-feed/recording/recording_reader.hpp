#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "recording/line_reader.hpp"
#include "recording/recording.hpp"

namespace tv::feed_tool {

// Why a recorded arrival time may not follow `previous_at_us`, the time of
// the line before; nothing when it may. Every reader of recordings asks this.
std::optional<std::string> arrival_out_of_order(std::optional<std::int64_t> previous_at_us, std::int64_t at_us);

// Streams the messages of a recording file, checking each line as it comes:
// errors name the file and the line ("rec.jsonl:12: ..."). Empty lines are
// skipped; arrival times must not go back.
class RecordingReader {
public:
    static base::Result<RecordingReader> open(const std::string& path);

    // The next message, passing over those the recorder could not keep;
    // nothing at the end of the file. A last line that
    // does not parse and has no line feed was cut short while it was written:
    // the recording ends before it, and `cut_line` tells.
    base::Result<std::optional<RecordedMessage>> next();

    // "rec.jsonl:27: the value of \"message\" does not end": the cut last
    // line, once reached; empty before, or when there is none.
    const std::string& cut_line() const { return cut_line_; }

    // Starts again from the first line.
    base::Result<void> rewind();

private:
    RecordingReader(std::string path, LineReader lines) : path_(std::move(path)), lines_(std::move(lines)) {}

    base::Error error_here(const std::string& reason) const;

    std::string path_;
    LineReader lines_;
    std::optional<std::int64_t> previous_at_us_;
    std::string cut_line_;
};

// What a whole recording holds, found by reading it through once.
struct RecordingSummary {
    std::uint64_t messages = 0;
    std::string cut_line;  // as RecordingReader::cut_line
    std::int64_t first_at_us = 0;
    std::int64_t last_at_us = 0;
};

// Reads a whole recording and checks every line without keeping any; a
// recording without a message is an error too.
base::Result<RecordingSummary> check_recording(const std::string& path);

}  // namespace tv::feed_tool
