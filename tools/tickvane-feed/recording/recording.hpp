#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace tv::feed_tool {

// A recording holds one received message per line, with its arrival time in
// UTC, as a JSON object a person can read and edit:
//
//   {"at":"2025-06-02T14:30:01.250Z","message":{"type":"ping"}}
//   {"at":"2025-06-02T14:30:01.300Z","text":"not JSON at all"}
//   {"at":"2025-06-02T14:30:01.350Z","dropped":"a binary message, not valid UTF-8 at byte 6"}
//
// A message that is one JSON value with no line break or space around it is
// kept as that value under "message", so the file reads like the feed; any
// other text is kept as a JSON string under "text". Either way the message
// read back is exactly the text received. A message that could not be kept
// as text leaves a line that says why under "dropped", so that a check of
// the recording fails where the client dropped it.

struct RecordedMessage {
    std::int64_t at_us = 0;  // microseconds since 1970-01-01 UTC
    std::string text;
    std::optional<std::string> dropped;  // why the message was not kept; no text then
};

// The line for one message, without its newline.
std::string recording_line(std::int64_t at_us, std::string_view text);
// The line for a message that could not be kept, saying why.
std::string dropped_line(std::int64_t at_us, std::string_view why);

// Reads one line back; the error says what is wrong with it.
base::Result<RecordedMessage> parse_recording_line(std::string_view line);

// Whether a line is meant as a recording line rather than a bare feed message:
// an object with the key "at" and no "type". A feed message object always
// has "type", so nothing a server could send is taken for one.
bool is_recording_line(std::string_view line);

// "2025-06-02T14:30:01.250Z" for a time in microseconds since 1970 (UTC).
std::string format_arrival(std::int64_t at_us);

// Reads such a time: date, "T", hours, minutes, seconds, an optional fraction
// of up to nine digits (kept to the microsecond) and "Z".
std::optional<std::int64_t> parse_arrival(std::string_view text);

}  // namespace tv::feed_tool
