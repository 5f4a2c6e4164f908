/*
 * Names each fault of a message so that like faults add up across messages. with_kind strips a
 * leading "row N: " and an embedded " at byte N" out of a reason into a place, and the rest
 * becomes the kind. named_faults pairs a decoded message's faults with its unknown row keys by
 * index. judgement_of and judgement_lines grade one message. CauseCount gathers grades and kinds
 * over many messages.
 */
#include "client/message_causes.hpp"

#include <algorithm>
#include <variant>

#include "client/decode_report.hpp"
#include "client/row_keys.hpp"

namespace tv::feed_tool {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits at the start of `text`.
std::size_t digits_at(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && is_digit(text[n])) ++n;
    return n;
}

}  // namespace

// Trace: reason "row 3: bad value at byte 660 here" with prefix "rejected: " gives place "row 3,
// byte 660" and kind "rejected: bad value here".
NamedFault with_kind(Fault fault, std::string_view reason, std::string_view prefix) {
    std::string kind(prefix);
    std::string place;
    // "row 3: " leads a reason inside a row.
    if (reason.starts_with("row ")) {
        const std::size_t digits = digits_at(reason.substr(4));
        // Without digits, or with digits not followed by ": ", the reason stays whole and the
        // place stays empty.
        if (digits > 0 && reason.substr(4 + digits).starts_with(": ")) {
            place = "row " + std::string(reason.substr(4, digits));
            reason.remove_prefix(4 + digits + 2);
        }
    }
    // " at byte 660" sits inside the words of a reason about the text.
    constexpr std::string_view at_byte = " at byte ";
    // Only the first " at byte " counts; if no digits follow it, the phrase stays in the kind.
    if (const std::size_t at = reason.find(at_byte); at != std::string_view::npos) {
        const std::size_t digits = digits_at(reason.substr(at + at_byte.size()));
        if (digits > 0) {
            place += (place.empty() ? "" : ", ") + std::string("byte ") +
                     std::string(reason.substr(at + at_byte.size(), digits));
            // The words before and after the number are joined, so the kind drops " at byte N" but
            // keeps the rest of the sentence.
            kind += std::string(reason.substr(0, at)) + std::string(reason.substr(at + at_byte.size() + digits));
            return {std::move(fault), std::move(kind), std::move(place)};
        }
    }
    kind += reason;
    return {std::move(fault), std::move(kind), std::move(place)};
}

NamedFault rejection_fault(const std::string& reason) {
    return with_kind({"rejected: " + reason, "rejected messages", true}, reason, "rejected: ");
}

std::vector<NamedFault> named_faults(std::string_view text, const feed::DecodeResult& decoded) {
    std::vector<Fault> faults = message_faults(text, decoded);
    std::vector<NamedFault> named;
    if (const auto* rejection = std::get_if<feed::Rejection>(&decoded)) {
        for (Fault& fault : faults) named.push_back(with_kind(std::move(fault), rejection->reason, "rejected: "));
        return named;
    }
    // A decoded message's faults are its unknown row keys, one each, in order.
    std::vector<UnknownKey> unknown = faults.empty() ? std::vector<UnknownKey>{} : unknown_row_keys(text);
    // When the counts differ, index pairing cannot hold, so every fault falls back to its own
    // cause as kind with no place.
    if (unknown.size() != faults.size()) unknown.clear();
    for (std::size_t i = 0; i < faults.size(); ++i) {
        Fault& fault = faults[i];
        if (unknown.empty()) {
            std::string kind = fault.cause;
            named.push_back({std::move(fault), std::move(kind), ""});
            continue;
        }
        UnknownKey once = unknown[i];
        // The kind is built from a copy with rows set to 1, while the printed cause keeps the true
        // count, so the kind does not vary with how many rows repeat the key.
        once.rows = 1;
        // A misspelt key leaves its member absent: the screen shows that.
        const std::string effect = fault.failure ? shown_when_absent(unknown[i].suggestion) : "the client ignores it";
        fault.cause = warning_text(unknown[i]) + " (" + effect + ")";
        const std::string reason = warning_text(once) + " (" + effect + ")";
        named.push_back(with_kind(std::move(fault), reason, ""));
    }
    return named;
}

Judgement judgement_of(const std::vector<NamedFault>& faults) {
    Judgement worst = Judgement::ok;
    for (const NamedFault& named : faults) {
        // Relies on the enum order ok < warning < error, so max keeps the worst seen.
        worst = std::max(worst, named.fault.failure ? Judgement::error : Judgement::warning);
    }
    return worst;
}

std::vector<std::string> judgement_lines(const std::vector<NamedFault>& faults) {
    const Judgement judgement = judgement_of(faults);
    if (judgement == Judgement::ok) return {};
    const bool failure = judgement == Judgement::error;
    // A fault of the judgement's weight always exists, because the judgement came from one.
    // Example: [warning A, error B] gives "error: B", then "also: A".
    const auto first = std::find_if(faults.begin(), faults.end(),
                                    [&](const NamedFault& named) { return named.fault.failure == failure; });
    std::vector<std::string> lines{(failure ? "error: " : "warning: ") + first->fault.cause};
    for (auto named = faults.begin(); named != faults.end(); ++named) {
        if (named != first) lines.push_back("also: " + named->fault.cause);
    }
    return lines;
}

void CauseCount::add(const std::string& where, const std::vector<NamedFault>& faults) {
    switch (judgement_of(faults)) {
        case Judgement::ok: ++ok_; break;
        case Judgement::warning: ++warned_; break;
        case Judgement::error: ++failed_; break;
    }
    // These views point into `faults`' kinds and live only for this call.
    std::vector<std::string_view> seen;  // a kind counts once a message
    for (const NamedFault& named : faults) {
        if (std::find(seen.begin(), seen.end(), named.kind) != seen.end()) continue;
        seen.push_back(named.kind);
        auto known = std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) { return k.kind == named.kind; });
        if (known == kinds_.end()) {
            // The first place is fixed when a kind is first met, e.g. "message 3, row 0", and
            // later messages only raise its count.
            kinds_.push_back({named.kind, where + (named.place.empty() ? "" : ", " + named.place)});
            known = kinds_.end() - 1;
        }
        ++known->messages;
    }
}

// Each call appends an entry with 0 messages, even for a kind already listed, and leaves
// messages() unchanged.
void CauseCount::note(const std::string& where, const NamedFault& named) { kinds_.push_back({named.kind, where}); }

std::vector<std::string> CauseCount::lines() const {
    std::vector<std::string> out{"summary: " + counted(messages(), "message", "messages") + ": " + std::to_string(ok_) +
                                 " ok, " + counted(warned_, "with a warning", "with warnings") + ", " +
                                 counted(failed_, "with an error", "with errors")};
    std::vector<Kind> kinds = kinds_;
    // stable_sort keeps first-met order among equal counts, so entries from note, with 0 messages,
    // fall to the end in the order noted.
    std::stable_sort(kinds.begin(), kinds.end(), [](const Kind& a, const Kind& b) { return a.messages > b.messages; });
    for (const Kind& kind : kinds) {
        // Only entries from note have zero messages; they print "at" with no count.
        if (kind.messages == 0) {
            out.push_back(kind.kind + " (at " + kind.first + ")");
            continue;
        }
        out.push_back(kind.kind + ": " + counted(kind.messages, "message", "messages") + " (first at " + kind.first +
                      ")");
    }
    return out;
}

}  // namespace tv::feed_tool
