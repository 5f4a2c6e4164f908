/*
 * Turns the decoder's results into text. outcome_text describes one result, MessageTally::add
 * counts results by kind along with their rows, and lines renders the counts as summary lines.
 */
#include "decode_report.hpp"

#include <variant>

namespace {

// Only a count of exactly 1 takes the singular: 0 gives "0 rows".
std::string counted(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// A message that is neither a rejection, a snapshot nor an update is reported as a ping.
std::string outcome_text(const DecodeResult& result) {
    if (const auto* rejection = std::get_if<Rejection>(&result)) return "rejected: " + rejection->reason;
    const auto& message = std::get<WsMessage>(result);
    if (const auto* snapshot = std::get_if<Snapshot>(&message)) {
        return "ok snapshot " + counted(snapshot->symbols.size(), "row", "rows");
    }
    if (const auto* update = std::get_if<Update>(&message)) {
        return "ok update " + counted(update->symbols.size(), "row", "rows");
    }
    return "ok ping";
}

// Returns a pointer into `result` so the caller can show the reason. It is valid only while
// `result` lives, and it is nullptr for accepted messages.
const Rejection* MessageTally::add(const DecodeResult& result) {
    if (const auto* rejection = std::get_if<Rejection>(&result)) {
        ++rejected;
        return rejection;
    }
    const auto& message = std::get<WsMessage>(result);
    if (const auto* snapshot = std::get_if<Snapshot>(&message)) {
        ++snapshots;
        snapshot_rows += snapshot->symbols.size();
    } else if (const auto* update = std::get_if<Update>(&message)) {
        ++updates;
        update_rows += update->symbols.size();
    } else {
        ++pings;
    }
    return nullptr;
}

// Kinds with a zero count give no line, and the order of lines is fixed. `skipped` is never raised
// by add, only read here.
std::vector<std::string> MessageTally::lines() const {
    std::vector<std::string> out;
    const auto messages = [](std::uint64_t count) { return counted(count, "message", "messages"); };
    if (snapshots) out.push_back("snapshot: " + messages(snapshots) + ", " + counted(snapshot_rows, "row", "rows"));
    if (updates) out.push_back("update: " + messages(updates) + ", " + counted(update_rows, "row", "rows"));
    if (pings) out.push_back("ping: " + messages(pings));
    if (rejected) out.push_back("rejected: " + messages(rejected));
    if (skipped) out.push_back("skipped: " + messages(skipped) + " (binary, not UTF-8)");
    return out;
}
