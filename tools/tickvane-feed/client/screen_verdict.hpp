#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_line.hpp"
#include "feed/decode/decode.hpp"

namespace tv::feed_tool {

// How the client takes one decoded message: the lines that say what is wrong
// with it (none when nothing is) and whether that is a failure.
struct Fault {
    std::string cause;   // "message 3: unknown message type \"heartbeat\""-like, without the place
    std::string reason;  // what the count groups by: "unknown message type"
    bool failure = false;
};

// The faults of one message the client decodes, in the order the client
// meets them; `text` is the message and `decoded` what the decoder made of it.
std::vector<Fault> message_faults(std::string_view text, const feed::DecodeResult& decoded);

// The byte where `text` stops being UTF-8; nothing when it is UTF-8 throughout.
std::optional<std::size_t> invalid_utf8_at(std::string_view text);

// Faults in the order they came, counted by reason.
class Verdict {
public:
    // `where` prefixes the cause on the last line: "message 3: ".
    void add(const std::string& where, const Fault& fault);

    bool failed() const { return first_failure_.has_value(); }
    bool warned() const { return first_warning_.has_value(); }

    // "failed: CAUSE (REASON: N, ...)", "ok, with warnings: CAUSE (...)", or
    // `ok` when there is no fault.
    std::string last_line(const std::string& ok) const;

private:
    std::optional<std::string> first_failure_;
    std::optional<std::string> first_warning_;
    std::vector<std::pair<std::string, std::uint64_t>> reasons_;  // in the order first met
};

}  // namespace tv::feed_tool
