/*
 * Judges decoded messages the way the client would take them and gathers the results into one
 * closing line. message_faults turns a decoder rejection, or the unknown keys in a decoded
 * message's rows, into Faults. A Verdict keeps the first failure, the first warning and a count
 * per reason, and last_line puts them into words.
 */
#include "client/screen_verdict.hpp"

#include <algorithm>
#include <variant>

#include "base/utf8.hpp"
#include "client/row_keys.hpp"
#include "feed/decode/lost_rows.hpp"

namespace tv::feed_tool {

// Steps through one UTF-8 sequence at a time and returns the offset where the first invalid one
// starts; for example, "a\xff" gives 1.
std::optional<std::size_t> invalid_utf8_at(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const base::Utf8Step step = base::decode_utf8_step(text.substr(at));
        if (!step.valid) return at;
        at += step.length;
    }
    return std::nullopt;
}

std::vector<Fault> message_faults(std::string_view text, const feed::DecodeResult& decoded) {
    if (const auto* rejection = std::get_if<feed::Rejection>(&decoded)) {
        // A rejection that loses rows is a failure; any other rejection is only a warning.
        if (feed::rejection_loses_rows(text, *rejection)) {
            return {{"rejected: " + rejection->reason + " (the client drops the message and its rows)",
                     "rejected messages", true}};
        }
        return {{"rejected: " + rejection->reason + " (the client drops it)", "unknown message types", false}};
    }
    // A result that is not a Rejection is read as a WsMessage; a Ping has no rows, so it has no
    // faults.
    if (std::holds_alternative<feed::Ping>(std::get<feed::WsMessage>(decoded))) return {};
    std::vector<Fault> faults;
    for (const UnknownKey& unknown : unknown_row_keys(text)) {
        // A near miss of a key that the row does not also carry leaves that
        // member empty: the client shows "-" for it.
        const bool misspelt =
            !unknown.suggestion.empty() && text.find("\"" + unknown.suggestion + "\"") == std::string_view::npos;
        if (misspelt) {
            faults.push_back({warning_text(unknown) + " (the client shows \"-\" for " + unknown.suggestion + ")",
                              "misspelt row keys", true});
        } else {
            faults.push_back({warning_text(unknown) + " (the client ignores it)", "unknown row keys", false});
        }
    }
    return faults;
}

void Verdict::add(const std::string& where, const Fault& fault) {
    // Only the first fault of each kind is kept in words, with its place prefixed.
    std::optional<std::string>& first = fault.failure ? first_failure_ : first_warning_;
    if (!first) first = where + fault.cause;
    // A linear search keeps the reasons in the order they were first met.
    const auto known = std::find_if(reasons_.begin(), reasons_.end(),
                                    [&](const auto& counted) { return counted.first == fault.reason; });
    if (known == reasons_.end()) {
        reasons_.emplace_back(fault.reason, 1);
    } else {
        ++known->second;
    }
}

std::string Verdict::last_line(const std::string& ok) const {
    if (!failed() && !warned()) return ok;
    // A failure outranks warnings on the line, while the counts cover both kinds; for example,
    // "failed: message 3: … (misspelt row keys: 2, unknown row keys: 1)".
    std::string line = failed() ? "failed: " + *first_failure_ : "ok, with warnings: " + *first_warning_;
    std::string counts;
    for (const auto& [reason, count] : reasons_) {
        counts += (counts.empty() ? "" : ", ") + reason + ": " + std::to_string(count);
    }
    return line + " (" + counts + ")";
}

}  // namespace tv::feed_tool
