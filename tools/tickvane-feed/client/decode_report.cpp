/*
 * Turns decoder results into text for the client checks. counted picks the singular or plural
 * noun. outcome_text describes one result. MessageTally sorts results by the variant's alternative
 * into counters, and its lines() prints only the kinds whose counter is nonzero.
 */
#include "client/decode_report.hpp"

#include <variant>

namespace tv::feed_tool {

std::string counted(std::uint64_t count, const char* one, const char* many) {
    // Only a count of exactly 1 takes the singular, so 0 gives "0 rows".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string outcome_text(const feed::DecodeResult& result) {
    if (const auto* rejection = std::get_if<feed::Rejection>(&result)) return "rejected: " + rejection->reason;
    const auto& message = std::get<feed::WsMessage>(result);
    if (const auto* snapshot = std::get_if<feed::Snapshot>(&message)) {
        return "ok snapshot " + counted(snapshot->symbols.size(), "row", "rows");
    }
    if (const auto* update = std::get_if<feed::Update>(&message)) {
        return "ok update " + counted(update->symbols.size(), "row", "rows");
    }
    // Any WsMessage that is neither a Snapshot nor an Update reads as a ping here, as it does in
    // MessageTally::add.
    return "ok ping";
}

const feed::Rejection* MessageTally::add(const feed::DecodeResult& result) {
    if (const auto* rejection = std::get_if<feed::Rejection>(&result)) {
        // add never raises skipped: callers count undecodable binary messages themselves, since
        // those never reach the decoder.
        ++rejected;
        return rejection;
    }
    const auto& message = std::get<feed::WsMessage>(result);
    if (const auto* snapshot = std::get_if<feed::Snapshot>(&message)) {
        ++snapshots;
        snapshot_rows += snapshot->symbols.size();
    } else if (const auto* update = std::get_if<feed::Update>(&message)) {
        ++updates;
        update_rows += update->symbols.size();
    } else {
        ++pings;
    }
    // The returned rejection points into `result`, so it is valid only while that result lives;
    // decoded messages give nullptr.
    return nullptr;
}

std::vector<std::string> MessageTally::lines() const {
    std::vector<std::string> out;
    const auto messages = [](std::uint64_t count) { return counted(count, "message", "messages"); };
    if (snapshots) out.push_back("snapshot: " + messages(snapshots) + ", " + counted(snapshot_rows, "row", "rows"));
    if (updates) out.push_back("update: " + messages(updates) + ", " + counted(update_rows, "row", "rows"));
    if (pings) out.push_back("ping: " + messages(pings));
    if (rejected) out.push_back("rejected: " + messages(rejected));
    // Both rejected and skipped print a "rejected:" line, so a tally with both gives two such
    // lines.
    if (skipped) out.push_back("rejected: " + messages(skipped) + " (binary, not UTF-8)");
    return out;
}

}  // namespace tv::feed_tool
