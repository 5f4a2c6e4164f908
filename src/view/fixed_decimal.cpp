/*
 * Converts a double to fixed-point text by scaling its exact binary significand by an integer
 * power of ten and rounding the 128-bit product by hand, falling back to std::to_chars for
 * anything outside that range.
 */
#include "view/fixed_decimal.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace tv::view {

std::to_chars_result fixed_decimal(char* first, char* last, double x, int decimals) {
    static constexpr std::array<std::uint64_t, 5> powers_of_ten{1, 10, 100, 1000, 10000};
    const double magnitude = std::fabs(x);
    // NaN fails the comparison, so it takes the fallback together with infinities, values from
    // 10^15 up and unsupported decimal counts.
    if (!(magnitude < 1e15) || decimals < 0 || decimals >= static_cast<int>(powers_of_ten.size())) {
        return std::to_chars(first, last, x, std::chars_format::fixed, decimals);
    }
    const auto scale = powers_of_ten[static_cast<std::size_t>(decimals)];
    // magnitude = mantissa / 2^shift exactly, the mantissa below 2^53 and, as
    // magnitude < 10^15 < 2^50, the shift at least 3.
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    // frexp gives a fraction in [0.5, 1), so scaling by 2^53 yields the integer significand
    // without loss; zero gives 0 and ends as 0.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;
    // magnitude * scale = product / 2^shift, exactly: the product is below 2^67.
    const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * scale;
    std::uint64_t scaled = 0;  // magnitude * scale rounded half to even; below 10^19
    if (shift < 68) {          // from 68 on the value is below one half and rounds to 0
        const unsigned __int128 one = 1;
        const unsigned __int128 whole = product >> shift;
        const unsigned __int128 rest = product - (whole << shift);
        const unsigned __int128 half = one << (shift - 1);
        scaled = static_cast<std::uint64_t>(whole);
        // Ties go to even: 2.25 with one decimal gives a product of 22.5 times 2^shift, the rest
        // equals half, 22 is even and stays, so the text is 2.2.
        if (rest > half || (rest == half && (scaled & 1U) != 0)) ++scaled;
    }
    const std::uint64_t integral = scaled / scale;
    std::uint64_t decimal_digits = scaled % scale;

    char integral_text[20];
    const auto integral_end = std::to_chars(integral_text, integral_text + sizeof integral_text, integral).ptr;
    const auto integral_size = static_cast<std::size_t>(integral_end - integral_text);
    // The sign comes from the sign bit, so -0.0 and a negative value that rounds to zero still
    // print a minus sign.
    const bool negative = std::signbit(x);
    const std::size_t point_and_decimals = decimals > 0 ? 1 + static_cast<std::size_t>(decimals) : 0;
    const std::size_t size = (negative ? 1 : 0) + integral_size + point_and_decimals;
    if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};

    char* out = first;
    if (negative) *out++ = '-';
    for (std::size_t i = 0; i < integral_size; ++i) *out++ = integral_text[i];
    if (decimals > 0) {
        *out++ = '.';
        // Digits fill from the last position back, keeping leading zeros: 5 with three decimals is
        // 005.
        for (int i = decimals - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + decimal_digits % 10);
            decimal_digits /= 10;
        }
        out += decimals;
    }
    return {out, std::errc{}};
}

}  // namespace tv::view
