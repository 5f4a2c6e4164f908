#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/screen_verdict.hpp"
#include "feed/decode/decode.hpp"

namespace tv::feed_tool {

// One fault of a message as the tool names it: the client's judgement, and
// the kind of fault it counts under with the place taken out ("missing key
// \"vol\"" at "row 3"), so that like faults add up however far apart.
struct NamedFault {
    Fault fault;
    std::string kind;
    std::string place;  // "row 3, byte 660"; empty when the kind says it all
};

// The faults of one message the client decodes, in the client's order, each
// misspelt row key with what the screen then shows in its place.
std::vector<NamedFault> named_faults(std::string_view text, const feed::DecodeResult& decoded);

// A fault the tool finds before the decoder does (over the size limit, not
// UTF-8, a bad recording line): always a rejection of the message and its rows.
NamedFault rejection_fault(const std::string& reason);

// Splits "row 3: key \"vol\": ..." or "... at byte 660" into the kind and the
// place.
NamedFault with_kind(Fault fault, std::string_view reason, std::string_view prefix);

// What a message's one line says of it: the worst of its faults.
enum class Judgement : std::uint8_t { ok, warning, error };
Judgement judgement_of(const std::vector<NamedFault>& faults);

// What a message's lines say, one a line, its place left to the caller: its
// judgement with the first fault of that weight ("error: ..." or
// "warning: ..."), then "also: ..." for each further fault; none when the
// message has no fault.
std::vector<std::string> judgement_lines(const std::vector<NamedFault>& faults);

// Messages counted by the judgement their line gave, and their faults by
// kind, with the first place of each.
class CauseCount {
public:
    // Counts one message's line: `where` is "feed.jsonl:3" or "message 3".
    void add(const std::string& where, const std::vector<NamedFault>& faults);

    // A fault of an input rather than of a message: "no message".
    void note(const std::string& where, const NamedFault& named);

    std::uint64_t messages() const { return ok_ + warned_ + failed_; }

    // "summary: 40 messages: 0 ok, 0 with warnings, 40 with errors", then a
    // line per kind, most messages first: "rejected: missing key \"vol\": 40
    // messages (first at message 3, row 0)".
    std::vector<std::string> lines() const;

private:
    struct Kind {
        std::string kind;
        std::string first;  // where and place of the first message with it
        std::uint64_t messages = 0;
    };
    std::uint64_t ok_ = 0, warned_ = 0, failed_ = 0;
    std::vector<Kind> kinds_;  // in the order first met
};

}  // namespace tv::feed_tool
