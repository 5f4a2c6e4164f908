/*
 * Writes rows and feed messages as JSON text. append_row_json walks the decoder's row table and
 * visits each member through its pointer, so the member's type picks which append_member and
 * append_value overloads write it; optional members that are missing or cannot be written appear
 * as null or are left out, as AbsentStyle says. Strings go through append_json_string.
 * begin_rows_message and end_rows_message frame a message, and the caller writes the rows and the
 * commas between them.
 */
#include "feed/decode/feed_json.hpp"

#include <charconv>
#include <cmath>
#include <variant>

#include "feed/decode/row_members.hpp"

namespace tv::feed {

namespace {

void append_value(std::string& out, std::int64_t value) {
    // 24 bytes hold any int64 in decimal (at most 20 characters with the sign), so to_chars cannot
    // run out of room.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// Every uint32 fits in an int64, so both share one formatter.
void append_value(std::string& out, std::uint32_t value) { append_value(out, static_cast<std::int64_t>(value)); }

// Shortest text that reads back as the same double; JSON has no NaN or
// infinity, so a required member that is not finite is written as 0.
void append_value(std::string& out, double value) {
    // 32 bytes are more than the shortest round-trip form of any finite double needs.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(value) ? value : 0.0).ptr;
    out.append(buffer, end);
}

void append_value(std::string& out, const std::string& value) { append_json_string(out, value); }

// Whether an optional member's value can be written; one that cannot is absent.
bool writable(double value) { return std::isfinite(value); }
template <class T>
bool writable(const T&) {
    return true;
}

// `separator` starts as '{', so the first key opens the object and every later key is preceded by
// a comma: `{"a":` then `,"b":`.
void append_key(std::string& out, char& separator, std::string_view key) {
    out.push_back(separator);
    separator = ',';
    out.push_back('"');
    out.append(key);
    out.append("\":");
}

template <class T>
void append_member(std::string& out, char& separator, std::string_view key, const T& value, AbsentStyle) {
    append_key(out, separator, key);
    append_value(out, value);
}

template <class T>
void append_member(std::string& out, char& separator, std::string_view key, const std::optional<T>& value,
                   AbsentStyle absent) {
    // A present value that cannot be written, such as an infinite double, takes the same path as a
    // missing one.
    if (value && writable(*value)) {
        append_key(out, separator, key);
        append_value(out, *value);
    } else if (absent == AbsentStyle::null) {
        append_key(out, separator, key);
        out.append("null");
    }
}

// Only what JSON requires is escaped; bytes of 0x80 and above, the UTF-8 of non-ASCII text, pass
// through unchanged.
bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!needs_escape(c)) continue;
        // The run of plain bytes before the escaped one goes out in a single append.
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
    out.append(text.substr(plain_from));
    out.push_back('"');
}

void append_row_json(std::string& out, const model::SymbolRow& row, AbsentStyle absent) {
    char separator = '{';
    for (const RowMember& member : row_members) {
        // member.pointer holds a member pointer of one of several types; row.*pointer yields that
        // member, plain or optional, and the overload is chosen from it.
        std::visit([&](auto pointer) { append_member(out, separator, member.key, row.*pointer, absent); },
                   member.pointer);
    }
    out.push_back('}');
}

void begin_rows_message(std::string& out, std::string_view type) {
    out.append(R"({"type":")");
    out.append(type);
    out.append(R"(","symbols":[)");
}

void end_rows_message(std::string& out) { out.append("]}"); }

}  // namespace tv::feed
