#include "view/format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/buffer_testing.hpp"

namespace tv::view {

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
        {"fmt_price", fmt_price, 1234567.891, "1234568"},
        {"fmt_price", fmt_price, -3.5, "-3.5000"},
        {"fmt_price", fmt_price, -0.00001, "-0.0000"},
        {"fmt_price", fmt_price, 0.99999, "1.0000"},  // below 1 picks four decimals before rounding
        {"fmt_price", fmt_price, 0.03125, "0.0312"},  // exact tie, to even
        {"fmt_price", fmt_price, 1.125, "1.12"},      // exact tie, to even
        {"fmt_price", fmt_price, 1.375, "1.38"},      // exact tie, to even
        {"fmt_price", fmt_price, 2.675, "2.67"},      // stored just below 2.675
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
        // Dollars: the unit is chosen on the whole amount.
        {"fmt_dollars", fmt_dollars, 0.0, "$0"},
        {"fmt_dollars", fmt_dollars, 0.5, "$0"},       // exact tie, to even
        {"fmt_dollars", fmt_dollars, 999.5, "$1000"},  // below the thousand threshold
        {"fmt_dollars", fmt_dollars, 1000.0, "$1K"},
        {"fmt_dollars", fmt_dollars, 2500.0, "$2K"},  // exact tie, to even
        {"fmt_dollars", fmt_dollars, 999999.9, "$1000K"},
        {"fmt_dollars", fmt_dollars, 1000000.0, "$1.0M"},
        {"fmt_dollars", fmt_dollars, 2500000.0, "$2.5M"},
        {"fmt_dollars", fmt_dollars, 1250000.0, "$1.2M"},  // exact tie, to even
        {"fmt_dollars", fmt_dollars, 12345678901.0, "$12.3B"},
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

// Past the width of their narrowest column the texts give up decimals, then
// switch to a power of ten; each limit falls where the rounded text would
// grow by a character, so the values on either side are listed.
TEST(FormatTest, WideValuesGiveUpDecimalsBeforeTheyOutgrowTheirColumn) {
    const std::vector<FloatCase> cases = {
        {"fmt_price", fmt_price, 9999.994, "9999.99"},
        {"fmt_price", fmt_price, 9999.995, "10000.0"},  // stored just above, rounds up to five digits
        {"fmt_price", fmt_price, 12345.67, "12345.7"},
        {"fmt_price", fmt_price, 99999.949, "99999.9"},
        {"fmt_price", fmt_price, 99999.951, "100000"},
        {"fmt_price", fmt_price, 712345.67, "712346"},
        {"fmt_price", fmt_price, 9999999.49, "9999999"},
        {"fmt_price", fmt_price, 9999999.5, "1.000e7"},
        {"fmt_price", fmt_price, 1e9, "1.000e9"},
        {"fmt_price", fmt_price, 1e300, "1.0e300"},
        {"fmt_price", fmt_price, -12.5, "-12.500"},  // below 1 too: four decimals while they fit
        {"fmt_price", fmt_price, -999999.49, "-999999"},
        {"fmt_price", fmt_price, -999999.5, "-1.00e6"},
        {"fmt_pct", fmt_pct, 999.94, "+999.9%"},
        {"fmt_pct", fmt_pct, 999.95, "+1000%"},
        {"fmt_pct", fmt_pct, 1534.92, "+1535%"},
        {"fmt_pct", fmt_pct, -999.94, "-999.9%"},
        {"fmt_pct", fmt_pct, -999.95, "-1000%"},
        {"fmt_pct", fmt_pct, -1534.92, "-1535%"},
        {"fmt_pct", fmt_pct, 99999.49, "+99999%"},
        {"fmt_pct", fmt_pct, 99999.5, "+1.0e5%"},
        {"fmt_pct", fmt_pct, 123456.78, "+1.2e5%"},
        {"fmt_pct", fmt_pct, -1e300, "-1e300%"},
        {"fmt_ratio", fmt_ratio, 999.94, "999.9x"},
        {"fmt_ratio", fmt_ratio, 999.95, "1000x"},
        {"fmt_ratio", fmt_ratio, 2043.7, "2044x"},
        {"fmt_ratio", fmt_ratio, -99.94, "-99.9x"},
        {"fmt_ratio", fmt_ratio, -99.95, "-100x"},
        {"fmt_ratio", fmt_ratio, 99999.49, "99999x"},
        {"fmt_ratio", fmt_ratio, 99999.5, "1.0e5x"},
        {"fmt_ratio", fmt_ratio, -9999.5, "-1e4x"},
        {"fmt_ratio", fmt_ratio, -1e100, "######"},  // no form fits six characters
        // Dollars: billions from the first amount whose millions would read "1000.0".
        {"fmt_dollars", fmt_dollars, 999949999.99, "$999.9M"},
        {"fmt_dollars", fmt_dollars, 999950000.0, "$1.0B"},
        {"fmt_dollars", fmt_dollars, 1283400000.0, "$1.3B"},
        {"fmt_dollars", fmt_dollars, 35030400000.0, "$35.0B"},
        {"fmt_dollars", fmt_dollars, 999949999999.0, "$999.9B"},
        {"fmt_dollars", fmt_dollars, 999950000000.0, "$1000B"},
        {"fmt_dollars", fmt_dollars, 99999499999999.0, "$99999B"},
        {"fmt_dollars", fmt_dollars, 99999500000000.0, "$1.0e14"},
        {"fmt_dollars", fmt_dollars, -999999.0, "$-1.0e6"},
    };
    for (const FloatCase& c : cases) {
        EXPECT_EQ(c.format(c.value), c.text) << c.formatter << "(" << c.value << ")";
    }
}

TEST(FormatTest, NewHighsArePlainWhileTheyFit) {
    EXPECT_EQ(fmt_new_highs(0), "0");
    EXPECT_EQ(fmt_new_highs(999999), "999999");
    EXPECT_EQ(fmt_new_highs(1000000), "1.0M");
    EXPECT_EQ(fmt_new_highs(std::numeric_limits<std::uint32_t>::max()), "4.3B");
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
        // Billions from the first count whose millions would read "1000.0".
        {999949999, "999.9M"},
        {999950000, "1.0B"},
        {1000000001, "1.0B"},
        {999949999999, "999.9B"},
        {999950000000, "1000B"},  // decimals give way before the text outgrows 6 characters
        {99999499999999, "99999B"},
        {99999500000000, "1.0e14"},
        {std::numeric_limits<std::int64_t>::max(), "9.2e18"},
        // Negative counts print in full while they fit.
        {-99999, "-99999"},
        {-100000, "-1.0e5"},
        {std::numeric_limits<std::int64_t>::min(), "-9e18"},
    };
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(fmt_count(count), text) << "fmt_count(" << count << ")";
    }
}

TEST(FormatTest, SignColourFollowsTheSign) {
    EXPECT_EQ(sign_color(0.0), tui::colors::White);
    EXPECT_EQ(sign_color(-0.0), tui::colors::White);
    EXPECT_EQ(sign_color(0.01), tui::colors::Green);
    EXPECT_EQ(sign_color(-0.01), tui::colors::Red);
    EXPECT_EQ(sign_color(std::numeric_limits<double>::denorm_min()), tui::colors::Green);
}

}  // namespace

}  // namespace tv::view
