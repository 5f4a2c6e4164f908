#pragma once

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string_view>

#include "feed/decode/number_text.hpp"

namespace tv::feed {

// A JSON number as written: its digits read as one integer (meaningful while
// there are at most 19 of them) and the power of ten they are scaled by.
struct WrittenNumber {
    std::string_view text;
    std::uint64_t digits = 0;
    int digit_count = 0;  // integer and fraction digits, leading zeros included
    int scale = 0;        // minus the fraction digits, plus the exponent
    bool negative = false;
    bool integer = true;  // neither a fraction nor an exponent
};

inline constexpr int max_exact_digits = 19;  // any 19 digits fit in 64 bits

// The integer a number names when it is one within [min, max]; "-0" is a
// floating value, never an integer.
[[gnu::always_inline]] inline bool integer_value(const WrittenNumber& number, std::int64_t min, std::int64_t max,
                                                 std::int64_t& value) {
    if (!number.integer || number.digit_count > max_exact_digits) return false;
    if (number.negative) {
        if (number.digits == 0 || number.digits > std::uint64_t(0) - static_cast<std::uint64_t>(min)) return false;
        value = static_cast<std::int64_t>(std::uint64_t(0) - number.digits);
        return true;
    }
    if (number.digits > static_cast<std::uint64_t>(max)) return false;
    value = static_cast<std::int64_t>(number.digits);
    return true;
}

static_assert(FLT_EVAL_METHOD == 0, "the exact paths rely on doubles being evaluated as doubles");

// The nearest double to a number, or false beyond the double range. An
// integer of up to 19 digits converts once, correctly rounded; a mantissa
// below 2^53 scaled by at most 10^22 takes one exact multiplication or
// division; the rest is read from the text.
[[gnu::always_inline]] inline bool float_value(const WrittenNumber& number, double& value) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (number.digit_count <= max_exact_digits) {
        if (number.integer) {
            value = static_cast<double>(number.digits);
            if (number.negative) value = -value;
            return true;
        }
        if (number.digits <= std::uint64_t(1) << 53 && number.scale >= -22 && number.scale <= 22) {
            const auto m = static_cast<double>(number.digits);
            value = number.scale < 0 ? m / powers[-number.scale] : m * powers[number.scale];
            if (number.negative) value = -value;
            return true;
        }
    }
    const std::optional<double> parsed = double_from_text(number.text);
    if (!parsed) return false;
    value = *parsed;
    return true;
}

}  // namespace tv::feed
