#include "view/format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/buffer_testing.hpp"

namespace {

struct FloatCase {
    const char* formatter;
    std::function<std::string(double)> format;
    double value;
    const char* text;
};

TEST(FormatTest, FloatFormattersGiveTheirScreenTexts) {
    const std::vector<FloatCase> cases = {
        // Prices: "-" for either zero, four decimals below 1, two from 1 up.
        {"fmt_price", fmt_price, 0.0, "-"},
        {"fmt_price", fmt_price, -0.0, "-"},
        {"fmt_price", fmt_price, 0.5, "0.5000"},
        {"fmt_price", fmt_price, 0.25, "0.2500"},
        {"fmt_price", fmt_price, 1.0, "1.00"},
        {"fmt_price", fmt_price, 12.5, "12.50"},
        {"fmt_price", fmt_price, 1234.5, "1234.50"},
        {"fmt_price", fmt_price, 1234567.891, "1234567.89"},
        {"fmt_price", fmt_price, -3.5, "-3.5000"},
        {"fmt_price", fmt_price, -0.00001, "-0.0000"},
        {"fmt_price", fmt_price, 0.99999, "1.0000"},   // below 1 picks four decimals before rounding
        {"fmt_price", fmt_price, 0.03125, "0.0312"},   // exact tie, to even
        {"fmt_price", fmt_price, 1.125, "1.12"},       // exact tie, to even
        {"fmt_price", fmt_price, 1.375, "1.38"},       // exact tie, to even
        {"fmt_price", fmt_price, 2.675, "2.67"},       // stored just below 2.675
        // Percentages: "+" on positives, either zero is "+0.0%".
        {"fmt_pct", fmt_pct, 0.0, "+0.0%"},
        {"fmt_pct", fmt_pct, -0.0, "+0.0%"},
        {"fmt_pct", fmt_pct, 2.25, "+2.2%"},
        {"fmt_pct", fmt_pct, 2.75, "+2.8%"},
        {"fmt_pct", fmt_pct, -1.5, "-1.5%"},
        {"fmt_pct", fmt_pct, -0.04, "-0.0%"},
        {"fmt_pct", fmt_pct, 0.04, "+0.0%"},
        {"fmt_pct", fmt_pct, 0.15, "+0.1%"},   // stored just below 0.15
        {"fmt_pct", fmt_pct, 0.05, "+0.1%"},   // stored just above 0.05
        {"fmt_pct", fmt_pct, -0.25, "-0.2%"},  // exact tie, to even
        {"fmt_pct", fmt_pct, 123456.78, "+123456.8%"},
        // Dollars: the unit is chosen on the whole amount.
        {"fmt_dollars", fmt_dollars, 0.0, "$0"},
        {"fmt_dollars", fmt_dollars, 0.5, "$0"},      // exact tie, to even
        {"fmt_dollars", fmt_dollars, 999.5, "$1000"},  // below the thousand threshold
        {"fmt_dollars", fmt_dollars, 1000.0, "$1K"},
        {"fmt_dollars", fmt_dollars, 2500.0, "$2K"},  // exact tie, to even
        {"fmt_dollars", fmt_dollars, 999999.9, "$1000K"},
        {"fmt_dollars", fmt_dollars, 1000000.0, "$1.0M"},
        {"fmt_dollars", fmt_dollars, 2500000.0, "$2.5M"},
        {"fmt_dollars", fmt_dollars, 1250000.0, "$1.2M"},  // exact tie, to even
        {"fmt_dollars", fmt_dollars, 12345678901.0, "$12345.7M"},
        {"fmt_dollars", fmt_dollars, -5000.0, "$-5000"},
        // Ratios.
        {"fmt_ratio", fmt_ratio, 2.0, "2.0x"},
        {"fmt_ratio", fmt_ratio, 15.25, "15.2x"},  // exact tie, to even
        {"fmt_ratio", fmt_ratio, 15.35, "15.3x"},  // stored just below 15.35
        {"fmt_ratio", fmt_ratio, 0.0, "0.0x"},
    };
    for (const FloatCase& c : cases) {
        EXPECT_EQ(c.format(c.value), c.text) << c.formatter << "(" << c.value << ")";
    }
}

TEST(FormatTest, CountsAbbreviateOnTheWholeCount) {
    const std::vector<std::pair<std::int64_t, const char*>> cases = {
        {0, "0"},
        {999, "999"},
        {1000, "1K"},
        {1500, "2K"},
        {2500, "2K"},  // exact tie, to even
        {999499, "999K"},
        {999500, "1000K"},  // exact tie, to even
        {999999, "1000K"},  // below the million threshold
        {1000000, "1.0M"},
        {1050000, "1.1M"},  // 1.05 is stored just above
        {1250000, "1.2M"},  // exact tie, to even
        {12345678, "12.3M"},
        {-5000, "-5000"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854.8M"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(fmt_count(count), text) << "fmt_count(" << count << ")";
    }
}

TEST(FormatTest, SignColourFollowsTheSign) {
    EXPECT_EQ(sign_color(0.0), colors::White);
    EXPECT_EQ(sign_color(-0.0), colors::White);
    EXPECT_EQ(sign_color(0.01), colors::Green);
    EXPECT_EQ(sign_color(-0.01), colors::Red);
    EXPECT_EQ(sign_color(std::numeric_limits<double>::denorm_min()), colors::Green);
}

}  // namespace
