/*
 * Converts between received messages and recording lines, and between microsecond UTC times and
 * their text form. recording_line and dropped_line build a JSON object with "at" first.
 * parse_recording_line splits a line into members with object_members, requires one "at" and
 * exactly one of "message", "text" or "dropped", then decodes each. Times are written to the
 * millisecond by format_arrival and read back by parse_arrival, which accepts up to nine fraction
 * digits. is_recording_line looks only at keys, to tell a recording line from a bare feed message
 * without checking values.
 */
#include "recording/recording.hpp"

#include <chrono>
#include <cstdio>

#include "feed/decode/feed_json.hpp"
#include "wire/json_text.hpp"

namespace tv::feed_tool {

namespace {

using namespace std::chrono;

// Used only in error messages, to show the expected form.
constexpr std::string_view time_example = "2025-06-02T14:30:01.250Z";

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The number written by `count` digits at `pos`, or -1.
int digits(std::string_view text, std::size_t pos, std::size_t count) {
    // A field past the end returns -1 rather than reading out of range; -1 never collides with a
    // real value, since only digits are summed.
    if (pos + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

base::Error bad_time() { return base::Error{R"("at" is not a time such as ")" + std::string(time_example) + "\""}; }

}  // namespace

std::string format_arrival(std::int64_t at_us) {
    // floor<days> rounds toward the past, so before 1970 the day is the earlier one and the time
    // of day stays positive; floor<milliseconds> drops the rest, so 1500 µs past midnight prints
    // as .001.
    const sys_time<microseconds> at{microseconds(at_us)};
    const sys_days day = floor<days>(at);
    const year_month_day date(day);
    const hh_mm_ss<milliseconds> time(floor<milliseconds>(at - day));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lld.%03lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
    return text;
}

std::optional<std::int64_t> parse_arrival(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
        text.back() != 'Z') {
        return std::nullopt;
    }
    // The separators were checked at fixed places above; 20 characters are the 19 of date and time
    // plus the final Z, and digits() rejects any non-digit in a number field.
    const int y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const int h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    // Hours and minutes are bounded here, and a leap second of 60 is refused; month and day are
    // left to date.ok(), which also refuses a day the month lacks, such as a 31st in a 30-day
    // month.
    if (y < 0 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    if (!date.ok()) return std::nullopt;

    std::int64_t micros = 0;
    // Everything between the seconds and the final Z: empty, or a dot with one to nine digits
    // (size 2 to 10).
    const std::string_view fraction = text.substr(19, text.size() - 20);
    if (!fraction.empty()) {
        if (fraction.front() != '.' || fraction.size() < 2 || fraction.size() > 10) return std::nullopt;
        // Each digit is worth a tenth of the one before, starting at 100000 µs; after six digits
        // scale is 0, so more digits are checked but add nothing. ".25" gives 2*100000 + 5*10000 =
        // 250000 µs; ".1234567" gives 123456.
        std::int64_t scale = 100'000;
        for (char c : fraction.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            micros += (c - '0') * scale;
            scale /= 10;
        }
    }
    const auto at = sys_days(date) + hours(h) + minutes(mi) + seconds(s) + microseconds(micros);
    return duration_cast<microseconds>(at.time_since_epoch()).count();
}

std::string recording_line(std::int64_t at_us, std::string_view text) {
    std::string line;
    // The fixed framing is 44 bytes in the "message" form, so a usual line is built without
    // reallocating; escapes in the "text" form may still grow it.
    line.reserve(text.size() + 48);
    line.append(R"({"at":")");
    line.append(format_arrival(at_us));
    // Text is spliced in raw only when it is one bare JSON value without a line break, so the line
    // stays one line and reading "message" back yields the same bytes; anything else is escaped
    // under "text".
    if (!has_line_break(text) && is_bare_json_value(text)) {
        line.append(R"(","message":)");
        line.append(text);
    } else {
        line.append(R"(","text":)");
        feed::append_json_string(line, text);
    }
    line.push_back('}');
    return line;
}

std::string dropped_line(std::int64_t at_us, std::string_view why) {
    std::string line = R"({"at":")" + format_arrival(at_us) + R"(","dropped":)";
    feed::append_json_string(line, why);
    line.push_back('}');
    return line;
}

base::Result<RecordedMessage> parse_recording_line(std::string_view line) {
    auto members = object_members(line);
    if (!members) return members.error();
    // Pointers into members.value(), which lives for the whole function.
    const JsonMember* at = nullptr;
    const JsonMember* body = nullptr;
    for (const JsonMember& member : members.value()) {
        const bool is_at = member.key == "at";
        if (!is_at && member.key != "message" && member.key != "text" && member.key != "dropped") {
            return base::Error{"unknown key \"" + member.key +
                               R"(" (a line has "at" and "message", "text" or "dropped"))"};
        }
        // A reference to whichever slot this key fills, so one check catches both a repeated key
        // and two different body keys.
        const JsonMember*& slot = is_at ? at : body;
        if (slot != nullptr) {
            return base::Error{slot->key == member.key
                                   ? "\"" + member.key + "\" is given twice"
                                   : "both \"" + slot->key + "\" and \"" + member.key + "\" are given"};
        }
        slot = &member;
    }
    // Missing keys are reported only after every member is seen, so an unknown or repeated key is
    // reported first.
    if (at == nullptr)
        return base::Error{R"(no "at" with the arrival time, such as ")" + std::string(time_example) + "\""};
    if (body == nullptr) return base::Error{R"(no "message" or "text")"};

    RecordedMessage recorded;
    // "at" must be a JSON string that parse_arrival accepts; any other value gives the same
    // bad_time error.
    const std::optional<std::string> time = json_string_value(at->value);
    const std::optional<std::int64_t> at_us = time ? parse_arrival(*time) : std::nullopt;
    if (!at_us) return bad_time();
    recorded.at_us = *at_us;

    if (body->key == "dropped") {
        std::optional<std::string> why = json_string_value(body->value);
        if (!why) return base::Error{"\"dropped\" is not a JSON string"};
        recorded.dropped = std::move(*why);
    } else if (body->key == "message") {
        // The raw value text is kept as the message, as recording_line spliced it in.
        if (!is_bare_json_value(body->value)) return base::Error{"\"message\" is not valid JSON"};
        recorded.text = body->value;
    } else {
        std::optional<std::string> text = json_string_value(body->value);
        if (!text) return base::Error{"\"text\" is not a JSON string"};
        recorded.text = std::move(*text);
    }
    return recorded;
}

bool is_recording_line(std::string_view line) {
    auto members = object_members(line);
    if (!members) return false;
    bool has_at = false;
    for (const JsonMember& member : members.value()) {
        // A "type" key anywhere rules the line out, even after "at"; values are not looked at.
        if (member.key == "type") return false;
        has_at = has_at || member.key == "at";
    }
    return has_at;
}

}  // namespace tv::feed_tool
