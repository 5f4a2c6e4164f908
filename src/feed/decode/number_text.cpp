#include "feed/decode/number_text.hpp"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "feed/decode/reason_text.hpp"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a number that does not fit a double lies above the range rather than
// below it: the decimal exponent of its first non-zero digit is not negative.
bool overflows(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    std::int64_t lead = 0;
    bool found = false;
    std::int64_t integer_digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        if (!found && text[i] != '0') {
            found = true;
            lead = -integer_digits;  // completed once the integer part is counted
        }
        ++integer_digits;
    }
    if (found) lead += integer_digits - 1;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (std::int64_t place = 1; i < text.size() && is_digit(text[i]); ++i, ++place) {
            if (!found && text[i] != '0') {
                found = true;
                lead = -place;
            }
        }
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        // Saturate: only the sign of the sum matters, and mantissas are far
        // shorter than this bound.
        for (; i < text.size() && is_digit(text[i]); ++i)
            if (exponent < (std::int64_t(1) << 40)) exponent = exponent * 10 + (text[i] - '0');
        if (negative) exponent = -exponent;
    }
    return lead + exponent >= 0;
}

}  // namespace

std::optional<double> double_from_text(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc()) return value;
    if (overflows(text)) return std::nullopt;
    return text.front() == '-' ? -0.0 : 0.0;
}

std::string non_integer_reason(std::string_view text, std::string_view range) {
    if (text == "-0") return "expected an integer, found -0";
    if (text.find('.') != std::string_view::npos) return "expected an integer, found a number with a fraction";
    if (text.find_first_of("eE") != std::string_view::npos)
        return "expected an integer, found a number with an exponent";
    return "integer " + clip_text(text) + " is outside the range " + std::string(range);
}
