/*
 * Builds feed row texts from ordered lists of key and raw JSON value pairs, and builds the
 * SymbolRow values those texts should decode to. Tests edit a member list with with_member or
 * without_member, serialise it with json_object, and pass the text to decode_message. outcome
 * reduces any decode result to one comparable line. decoded returns the message, or records a
 * non-fatal test failure and returns a Ping. The literals in the member builders and in the value
 * builders must stay in step, since tests compare one against the other.
 */
#include "decode_testing.hpp"

#include <gtest/gtest.h>

namespace tv::feed {

// sym is placed between quotes without JSON escaping, so callers pass names that need none. Every
// other value is already raw JSON text.
JsonMembers minimal_row_members(std::string_view sym) {
    return {{"sym", "\"" + std::string(sym) + "\""},
            {"last", "12.5"},
            {"vol", "1500000"},
            {"hod", "13.25"},
            {"hodc", "3"},
            {"dvol", "18750000.5"},
            {"tc", "4200"},
            {"vpm", "2500"}};
}

// Adds seven optional keys to the eight required ones, in the server's key order. The "float" key
// corresponds to the float_ field.
JsonMembers full_row_members(std::string_view sym) {
    return {{"sym", "\"" + std::string(sym) + "\""},
            {"name", "\"Apple Inc.\""},
            {"last", "12.5"},
            {"chg", "-2.75"},
            {"vol", "1500000"},
            {"rvol", "1.8"},
            {"float", "15000000000"},
            {"gap", "0.5"},
            {"hod", "13.25"},
            {"hodc", "3"},
            {"dvol", "18750000.5"},
            {"mcap", "2.9e12"},
            {"sector", "\"Technology\""},
            {"tc", "4200"},
            {"vpm", "2500"}};
}

// Only the first matching key is replaced, and it keeps its position. A list with the key twice
// keeps the second copy as it was. A missing key is appended at the end, which also lets tests add
// keys the decoder should ignore.
JsonMembers with_member(JsonMembers members, std::string_view key, std::string_view value) {
    for (auto& [k, v] : members) {
        if (k == key) {
            v = value;
            return members;
        }
    }
    members.emplace_back(key, value);
    return members;
}

// Unlike with_member, this removes every occurrence of the key.
JsonMembers without_member(JsonMembers members, std::string_view key) {
    std::erase_if(members, [&](const auto& member) { return member.first == key; });
    return members;
}

// The separating comma is added only once the text holds more than "{". For example, {a:1},{b:2}
// gives {"a":1,"b":2}, and an empty list gives "{}". Keys are not escaped.
std::string json_object(const JsonMembers& members) {
    std::string text = "{";
    for (const auto& [key, value] : members) {
        if (text.size() > 1) text += ',';
        text += "\"" + key + "\":" + value;
    }
    return text + "}";
}

std::string minimal_row(std::string_view sym) { return json_object(minimal_row_members(sym)); }
std::string full_row(std::string_view sym) { return json_object(full_row_members(sym)); }

// These numbers mirror minimal_row_members; changing one side without the other breaks every
// comparison built on them.
model::SymbolRow minimal_row_value(std::string_view sym) {
    model::SymbolRow row;
    row.sym = sym;
    row.last = 12.5;
    row.vol = 1500000;
    row.hod = 13.25;
    row.hodc = 3;
    row.dvol = 18750000.5;
    row.tc = 4200;
    row.vpm = 2500;
    return row;
}

// Starts from the minimal value so the shared fields cannot drift apart, then adds the seven
// optional fields.
model::SymbolRow full_row_value(std::string_view sym) {
    model::SymbolRow row = minimal_row_value(sym);
    row.name = "Apple Inc.";
    row.chg = -2.75;
    row.rvol = 1.8;
    row.float_ = 15000000000;
    row.gap = 0.5;
    row.mcap = 2.9e12;
    row.sector = "Technology";
    return row;
}

// A rejection is checked first. A message that is neither a snapshot nor an update is reported as
// "ping".
std::string outcome(const DecodeResult& result) {
    if (const auto* rejection = std::get_if<Rejection>(&result)) return "rejected: " + rejection->reason;
    const auto& message = std::get<WsMessage>(result);
    if (const auto* snapshot = std::get_if<Snapshot>(&message))
        return "snapshot " + std::to_string(snapshot->symbols.size());
    if (const auto* update = std::get_if<Update>(&message)) return "update " + std::to_string(update->symbols.size());
    return "ping";
}

std::string outcome_of(std::string_view text) { return outcome(decode_message(text)); }

// ADD_FAILURE does not stop the test, so a Ping is returned to let later checks run. The text is
// cut to 300 bytes to keep reports readable.
WsMessage decoded(std::string_view text) {
    DecodeResult result = decode_message(text);
    if (const auto* rejection = std::get_if<Rejection>(&result)) {
        ADD_FAILURE() << "rejected: " << rejection->reason << "\n  text: " << text.substr(0, 300);
        return Ping{};
    }
    return std::get<WsMessage>(std::move(result));
}

}  // namespace tv::feed
