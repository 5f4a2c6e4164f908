/*
 * Builds the JSON text of feed messages by appending to a caller's string. append_row_json writes
 * one symbol row as an object, and begin_rows_message and end_rows_message wrap rows in a message
 * with a type and a symbols array; nothing here writes commas between rows. Each key literal
 * carries its own leading comma and colon, so the helpers append the key and then the value. An
 * unset optional, or a non-finite optional double, is written as null or left out according to
 * AbsentStyle, while a non-finite required double is written as 0.
 */
#include "feed_json.hpp"

#include <charconv>
#include <cmath>

namespace tv::feed_tool {

namespace {

void append_int(std::string& out, std::int64_t value) {
    // 24 bytes hold any int64, whose longest form "-9223372036854775808" has 20 characters, so
    // to_chars cannot run out of room and ptr is the end of the digits.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// Shortest text that reads back as the same double; non-finite values never get here.
void append_double(std::string& out, double value) {
    // The shortest round-trip form of a double is at most 24 characters, such as a negative value
    // with 17 digits and a three-digit exponent, so 32 bytes always suffice.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void append_required(std::string& out, std::string_view key, double value) {
    out.append(key);
    // NaN and infinity have no JSON form, so a required member writes 0 in their place.
    append_double(out, std::isfinite(value) ? value : 0.0);
}

void append_required(std::string& out, std::string_view key, std::int64_t value) {
    out.append(key);
    append_int(out, value);
}

void append_absent(std::string& out, std::string_view key, AbsentStyle absent) {
    // With omit, neither key nor value is written; since the key holds its own leading comma, no
    // stray comma is left behind.
    if (absent == AbsentStyle::omit) return;
    out.append(key);
    out.append("null");
}

void append_optional(std::string& out, std::string_view key, const std::optional<double>& value,
                     AbsentStyle absent) {
    // A NaN or infinite value is treated exactly like an unset one.
    if (!value || !std::isfinite(*value)) return append_absent(out, key, absent);
    out.append(key);
    append_double(out, *value);
}

void append_optional(std::string& out, std::string_view key, const std::optional<std::int64_t>& value,
                     AbsentStyle absent) {
    if (!value) return append_absent(out, key, absent);
    out.append(key);
    append_int(out, *value);
}

void append_optional(std::string& out, std::string_view key, const std::optional<std::string>& value,
                     AbsentStyle absent) {
    if (!value) return append_absent(out, key, absent);
    out.append(key);
    append_json_string(out, *value);
}

// Quote, backslash and control bytes below 0x20 are the characters JSON requires escaped; bytes
// 0x80 and up pass through, so UTF-8 text is kept byte for byte.
bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    // Start of the run of plain bytes not yet copied; whole runs are appended at once rather than
    // byte by byte.
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!needs_escape(c)) continue;
        out.append(text.substr(plain_from, i - plain_from));
        plain_from = i + 1;
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default: {
                constexpr char hex[] = "0123456789abcdef";
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.append(escape, sizeof escape);
            }
        }
    }
    // Copies what follows the last escape, or the whole text when nothing needed escaping.
    out.append(text.substr(plain_from));
    out.push_back('"');
}

void append_row_json(std::string& out, const model::SymbolRow& row, AbsentStyle absent) {
    // sym always comes first, so every later key can begin with a comma.
    out.append(R"({"sym":)");
    append_json_string(out, row.sym);
    append_optional(out, R"(,"name":)", row.name, absent);
    append_required(out, R"(,"last":)", row.last);
    append_optional(out, R"(,"chg":)", row.chg, absent);
    append_required(out, R"(,"vol":)", row.vol);
    append_optional(out, R"(,"rvol":)", row.rvol, absent);
    append_optional(out, R"(,"float":)", row.float_, absent);
    append_optional(out, R"(,"gap":)", row.gap, absent);
    append_required(out, R"(,"hod":)", row.hod);
    // The cast selects the integer overload, so hodc is written without a fraction.
    append_required(out, R"(,"hodc":)", static_cast<std::int64_t>(row.hodc));
    append_required(out, R"(,"dvol":)", row.dvol);
    append_optional(out, R"(,"mcap":)", row.mcap, absent);
    append_optional(out, R"(,"sector":)", row.sector, absent);
    append_required(out, R"(,"tc":)", row.tc);
    append_required(out, R"(,"vpm":)", row.vpm);
    out.push_back('}');
}

// type is placed between the quotes as given, so it must contain no character that needs escaping.
void begin_rows_message(std::string& out, std::string_view type) {
    out.append(R"({"type":")");
    out.append(type);
    out.append(R"(","symbols":[)");
}

void end_rows_message(std::string& out) {
    out.append("]}");
}

}  // namespace tv::feed_tool
