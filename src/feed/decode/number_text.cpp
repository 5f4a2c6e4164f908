#include "feed/decode/number_text.hpp"

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "feed/decode/reason_text.hpp"

namespace tv::feed {

namespace {

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a number that does not fit a double lies above the range rather than
// below it: the decimal exponent of its first non-zero digit is not negative.
bool overflows(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    std::int64_t lead = 0;
    bool found = false;
    std::int64_t integer_digits = 0;
    for (; i < text.size() && is_decimal_digit(text[i]); ++i) {
        if (!found && text[i] != '0') {
            found = true;
            lead = -integer_digits;  // completed once the integer part is counted
        }
        ++integer_digits;
    }
    if (found) lead += integer_digits - 1;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (std::int64_t place = 1; i < text.size() && is_decimal_digit(text[i]); ++i, ++place) {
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
        for (; i < text.size() && is_decimal_digit(text[i]); ++i)
            if (exponent < (std::int64_t(1) << 40)) exponent = exponent * 10 + (text[i] - '0');
        if (negative) exponent = -exponent;
    }
    return lead + exponent >= 0;
}

// The exact fast paths. When the decimal mantissa fits in 53 bits and the
// power of ten is at most 10^22, both are exact doubles and a single
// multiplication or division rounds correctly (feed prices and ratios nearly
// always qualify). When the number is a whole number of up to 19 digits (large
// amounts written with ".0"), the one conversion from the 64-bit integer rounds
// correctly. Trailing zeros are kept out of the mantissa and go to the power of
// ten, so "12.50" and "8123456789012345678.0" qualify. Returns false when the
// number needs the full conversion.
static_assert(FLT_EVAL_METHOD == 0, "the fast path relies on doubles being evaluated as doubles");

bool exact_fast_path(std::string_view text, double& value) {
    constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t integer_powers[] = {1ULL,
                                                10ULL,
                                                100ULL,
                                                1000ULL,
                                                10000ULL,
                                                100000ULL,
                                                1000000ULL,
                                                10000000ULL,
                                                100000000ULL,
                                                1000000000ULL,
                                                10000000000ULL,
                                                100000000000ULL,
                                                1000000000000ULL,
                                                10000000000000ULL,
                                                100000000000000ULL,
                                                1000000000000000ULL,
                                                10000000000000000ULL,
                                                100000000000000000ULL,
                                                1000000000000000000ULL,
                                                10000000000000000000ULL};
    constexpr int max_digits = 19;  // any 19 digits fit in 64 bits
    constexpr std::uint64_t max_exact = std::uint64_t(1) << 53;
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;  // digits in the mantissa, leading zeros excluded
    int zeros = 0;   // zeros read but not yet in the mantissa
    int scale = 0;   // power of ten the mantissa (with its pending zeros) is multiplied by
    auto take = [&](char c) {
        if (c == '0') {
            if (digits != 0) ++zeros;
            return true;
        }
        digits += zeros + 1;
        if (digits > max_digits) return false;
        mantissa = mantissa * integer_powers[zeros + 1] + std::uint64_t(c - '0');
        zeros = 0;
        return true;
    };
    for (; p != end && is_decimal_digit(*p); ++p)
        if (!take(*p)) return false;
    if (p != end && *p == '.') {
        for (++p; p != end && is_decimal_digit(*p); ++p) {
            --scale;
            if (!take(*p)) return false;
        }
    }
    scale += zeros;
    if (p != end) {  // exponent
        ++p;
        bool exponent_negative = false;
        if (p != end && (*p == '+' || *p == '-')) exponent_negative = *p++ == '-';
        int exponent = 0;
        for (; p != end; ++p) {
            if (exponent > 1000) return false;
            exponent = exponent * 10 + (*p - '0');
        }
        scale += exponent_negative ? -exponent : exponent;
    }
    if (mantissa <= max_exact && scale >= -22 && scale <= 22) {
        const auto m = static_cast<double>(mantissa);
        value = scale < 0 ? m / powers[-scale] : m * powers[scale];
    } else if (scale == 0) {
        value = static_cast<double>(mantissa);  // one correctly rounded conversion
    } else {
        return false;
    }
    if (negative) value = -value;
    return true;
}

}  // namespace

bool parser_value_is_exact(std::string_view text) {
    // A floating number without an exponent has a point, so 16 characters hold
    // at most 15 digits: a mantissa below 2^53 and a power of ten of at most 15.
    if (text.size() > 16) return false;
    for (char c : text)
        if (c == 'e' || c == 'E') return false;
    return true;
}

std::optional<double> double_from_text(std::string_view text) {
    double value = 0;
    if (exact_fast_path(text, value)) return value;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc()) return value;
    if (overflows(text)) return std::nullopt;
    return text.front() == '-' ? -0.0 : 0.0;
}

std::string non_integer_reason(std::string_view text, std::string_view range) {
    if (text == "-0") return "expected an integer, found -0";
    // An exponent first: 1.5e6 has a fraction only as written.
    if (text.find_first_of("eE") != std::string_view::npos) {
        return "expected an integer, found " + clip_text(text) +
               ", a number with an exponent (counts are whole numbers written in digits)";
    }
    if (text.find('.') != std::string_view::npos) return "expected an integer, found a number with a fraction";
    return "integer " + clip_text(text) + " is outside the range " + std::string(range);
}

}  // namespace tv::feed
