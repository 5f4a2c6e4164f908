/*
 * Tests fixed_decimal against std::to_chars in fixed format with 0 to 5 decimals, over hand-picked
 * edge values and 200000 random values, and checks that it reports a short buffer the same way.
 * ours and general each format into a 400-byte buffer and expect success, so a differing text
 * shows as one assertion naming the value and the decimal count. The 400 bytes hold even the
 * largest double in fixed form: 309 integer digits plus sign, point and five decimals.
 */
#include "view/fixed_decimal.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tv::view {

namespace {

std::string general(double x, int decimals) {
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, decimals);
    EXPECT_EQ(error, std::errc{});
    return {text, end};
}

std::string ours(double x, int decimals) {
    char text[400];
    const auto [end, error] = fixed_decimal(text, text + sizeof text, x, decimals);
    EXPECT_EQ(error, std::errc{});
    return {text, end};
}

// Exact ties of either parity, values just beside them, zeros of both signs,
// negatives that round to zero, subnormals, and the edges of the fast path.
std::vector<double> chosen_values() {
    const double max = std::numeric_limits<double>::max();
    // 2.35 and 0.045 are not exact in binary, so their rounding follows the stored value; 0.5, 2.5
    // and 0.125 are exact ties, where to_chars rounds to the even digit.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  2.25,
                                  2.35,
                                  0.125,
                                  0.375,
                                  -0.125,
                                  0.005,
                                  -0.005,
                                  0.045,
                                  0.00005,
                                  1e-5,
                                  5e-324,
                                  -5e-324,
                                  2.2250738585072014e-308,
                                  9999.995,
                                  9999.996,
                                  99.95,
                                  999999.95,
                                  0.99995,
                                  123456789.125,
                                  1e15,
                                  -1e15,
                                  999999999999999.9,
                                  1e16,
                                  max,
                                  -max,
                                  std::nextafter(0.125, 1.0),
                                  std::nextafter(0.125, 0.0)};
    return values;
}

// Random values of every size the fast path takes and some it does not:
// random mantissas over a wide range of exponents, and short binary
// fractions, among which every exact tie lies.
std::vector<double> random_values() {
    std::mt19937_64 random(20261213);
    std::vector<double> values;
    for (int i = 0; i < 100000; ++i) {
        // Shifting right by 12 keeps 52 random bits, and times 2^-53 that lies in [0, 0.5), so
        // fraction lies in [0.5, 1).
        const double fraction = 0.5 + static_cast<double>(random() >> 12) * 0x1p-53;
        // Exponents run from -70 to 49, so magnitudes run from 2^-71 up to just below 2^49.
        const int exponent = static_cast<int>(random() % 120) - 70;
        const double sign = (random() & 1U) != 0 ? -1.0 : 1.0;
        values.push_back(sign * std::ldexp(fraction, exponent));
        // A 24-bit integer scaled down by up to 2^23 is exact and has at most 23 binary fraction
        // digits, so some land on decimal ties: 1/2^6 = 0.015625 at 5 decimals is a tie and gives
        // 0.01562.
        const auto numerator = static_cast<double>(random() % (1U << 24));
        values.push_back(sign * std::ldexp(numerator, -static_cast<int>(random() % 24)));
    }
    return values;
}

TEST(FixedDecimal, GivesTheGeneralConversionsText) {
    for (const std::vector<double>& values : {chosen_values(), random_values()}) {
        for (double x : values) {
            for (int decimals = 0; decimals <= 5; ++decimals) {
                ASSERT_EQ(ours(x, decimals), general(x, decimals)) << x << " with " << decimals << " decimals";
            }
        }
    }
}

TEST(FixedDecimal, ReportsTooLittleRoomAsTheGeneralConversionDoes) {
    char text[5];
    EXPECT_EQ(fixed_decimal(text, text + 5, -12.345, 2).ec, std::errc::value_too_large);  // "-12.35" needs 6
    // The positive value needs five characters, exactly the buffer, and must succeed with the same
    // text to_chars gives.
    const auto fits = fixed_decimal(text, text + 5, 12.345, 2);
    ASSERT_EQ(fits.ec, std::errc{});
    EXPECT_EQ(std::string(text, fits.ptr), general(12.345, 2));
}

}  // namespace

}  // namespace tv::view
