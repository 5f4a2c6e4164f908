// Number kinds: which numbers are integers, conversion to doubles with correct
// rounding, overflow and underflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>

#include "decode_testing.hpp"

namespace tv::feed {

namespace {

// Decodes a row whose `key` is written `number`; the row, or the rejection.
DecodeResult decode_with(std::string_view key, std::string_view number) {
    // Inserts `number` into the JSON unquoted, so it is read as whatever literal it spells. The
    // minimal row goes in as the only row of an "update" message.
    return decode_message(feed_message("update", {json_object(with_member(minimal_row_members(), key, number))}));
}

// Returns the first row of a decoded update, or nullptr when the decode was rejected or produced
// another kind of message; callers assert on nullptr before use. The pointer points into `result`,
// so it is valid only while that result lives.
const model::SymbolRow* row_of(const DecodeResult& result) {
    const auto* message = std::get_if<WsMessage>(&result);
    if (message == nullptr || !std::holds_alternative<Update>(*message)) return nullptr;
    return &std::get<Update>(*message).symbols.at(0);
}

// One case: the member's JSON text and the double it must decode to, compared bit for bit, sign
// included.
struct FloatCase {
    const char* text;
    double expected;
};

TEST(NumberRules, FloatMembersAreCorrectlyRounded) {
    // The expectations are C++ literals of the same decimals, which the
    // compiler rounds correctly.
    const FloatCase cases[] = {
        {"12", 12.0},
        {"-0", -0.0},
        {"-0.0", -0.0},
        {"0e5", 0.0},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"18446744073709551615", 18446744073709551615.0},
        {"18446744073709551616", 18446744073709551616.0},
        {"-9223372036854775808", -9223372036854775808.0},
        {"9007199254740993", 9007199254740992.0},
        {"1.7976931348623157e308", DBL_MAX},
        {"1.7976931348623158e308", DBL_MAX},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"4.9e-324", 4.9e-324},
        {"2.4703282292062328e-324", 2.4703282292062328e-324},
        {"0.1", 0.1},
        {"0.30000000000000004", 0.30000000000000004},
        {"8.98846567431158e307", 8.98846567431158e307},
        {"123456789012345678901234567890e-10", 123456789012345678901234567890e-10},
        {"7.0420557077594588669468784357561207962098443483187940792729600000e59",
         7.0420557077594588669468784357561207962098443483187940792729600000e59},
        {"1E+2", 1e2},
        {"12.50", 12.5},
        {"8123456789012345678.0", 8123456789012345678.0},
        {"-9999999999999999999.00", -9999999999999999999.0},
        {"18446744073709551615.0", 18446744073709551615.0},
        {"1.0000000000000000000000000000001", 1.0000000000000000000000000000001},
    };
    // Both value and sign bit are checked because EXPECT_EQ treats -0.0 and 0.0 as equal. For
    // example, "1e-400" and "-1e-400" lie below the smallest subnormal and must give 0.0 and -0.0.
    // "9007199254740993" is 2^53+1, which is halfway between two doubles and rounds to the even
    // neighbour 9007199254740992.
    for (const FloatCase& c : cases) {
        const DecodeResult result = decode_with("last", c.text);
        const model::SymbolRow* row = row_of(result);
        ASSERT_NE(row, nullptr) << c.text << ": " << outcome(result);
        EXPECT_EQ(row->last, c.expected) << c.text;
        EXPECT_EQ(std::signbit(row->last), std::signbit(c.expected)) << c.text;
    }
    // The same conversion serves every float member, optional ones included.
    const DecodeResult mcap = decode_with("mcap", "1.7976931348623158e308");
    const model::SymbolRow* row = row_of(mcap);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->mcap, DBL_MAX);
}

TEST(NumberRules, RandomDecimalsMatchTheCLibrary) {
    // A fixed seed gives the same 2000 texts on each run, so a failure can be reproduced from its
    // printed text.
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> exponent(-330, 307);
    std::vector<std::string> texts;
    std::vector<std::string> rows;
    for (int i = 0; i < 2000; ++i) {
        // The leading digit is 1 to 9, so there is never a leading zero. The mantissa has 16 to 21
        // further digits, depending on i % 6. The exponent range puts the low end below the
        // subnormals (e.g. 1.5e-330 gives 0). It caps the high end at 9.99…e307, below DBL_MAX, so
        // no text overflows and every row must decode.
        std::string text = std::to_string(1 + digit(random) % 9) + ".";
        for (int d = 0; d < 16 + i % 6; ++d) text += char('0' + digit(random));
        text += "e" + std::to_string(exponent(random));
        texts.push_back(text);
        rows.push_back(json_object(with_member(minimal_row_members("S" + std::to_string(i)), "last", text)));
    }
    // All 2000 rows go into one snapshot, named S0 to S1999. Row i is compared against texts[i],
    // which relies on rows keeping their order.
    const WsMessage message = decoded(feed_message("snapshot", rows));
    const auto& symbols = std::get<Snapshot>(message).symbols;
    ASSERT_EQ(symbols.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double expected = std::strtod(texts[i].c_str(), nullptr);  // glibc rounds correctly
        EXPECT_EQ(symbols[i].last, expected) << texts[i];
    }
}

// Short decimals, as the server writes prices and percentages, take a faster
// conversion than long ones; it must round exactly like the C library too,
// also at the edges of its reach (16 and 19 digits, powers of ten around 10^22).
TEST(NumberRules, ShortDecimalsMatchTheCLibrary) {
    std::mt19937_64 random(20240612);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> digits(1, 21);
    std::uniform_int_distribution<int> point(0, 18);
    std::uniform_int_distribution<int> zeros(0, 6);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<std::string> texts;
    std::vector<std::string> rows;
    for (int i = 0; i < 4000; ++i) {
        std::string mantissa(static_cast<std::size_t>(zeros(random)), '0');  // leading zeros count for nothing
        const int count = digits(random);
        for (int d = 0; d < count; ++d) mantissa += char('0' + digit(random));
        // Every third text also gets trailing zeros. Depending on where the point falls, they
        // either scale the integer part or lengthen the fraction. This pushes some mantissas to 33
        // digits, well past the 16- and 19-digit edges.
        mantissa += std::string(static_cast<std::size_t>(i % 3 == 0 ? zeros(random) : 0), '0');
        // A point somewhere inside, or none; JSON allows no leading zeros before it.
        std::string text;
        // `at` is the number of fraction digits, capped at the mantissa length. For example,
        // mantissa "00123" with point 2 gives integer "001" and fraction "23".
        const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(point(random)), mantissa.size());
        std::string integer = mantissa.substr(0, mantissa.size() - at);
        const std::string fraction = mantissa.substr(mantissa.size() - at);
        // Strips leading zeros but keeps at least one character: "001" becomes "1", and "000"
        // becomes "0". When `at` took the whole mantissa, integer is empty and becomes "0", giving
        // texts such as "0.00123".
        integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
        if (integer.empty()) integer = "0";
        text = integer + (fraction.empty() ? "" : "." + fraction);
        // Even i gets an exponent, with "e" when i % 4 == 0 and "E" otherwise.
        if (i % 2 == 0) text += (i % 4 == 0 ? "e" : "E") + std::to_string(exponent(random));
        // Every fifth text is negative. When all its digits are zeros it is a negative zero, which
        // is why the sign is checked too.
        if (i % 5 == 0) text.insert(0, "-");
        texts.push_back(text);
        rows.push_back(json_object(with_member(minimal_row_members("S" + std::to_string(i)), "last", text)));
    }
    const WsMessage message = decoded(feed_message("snapshot", rows));
    const auto& symbols = std::get<Snapshot>(message).symbols;
    ASSERT_EQ(symbols.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double expected = std::strtod(texts[i].c_str(), nullptr);
        EXPECT_EQ(symbols[i].last, expected) << texts[i];
        EXPECT_EQ(std::signbit(symbols[i].last), std::signbit(expected)) << texts[i];
    }
}

TEST(NumberRules, OverflowIsRejectedEvenForOptionalMembers) {
    // Each text's value exceeds DBL_MAX only after scaling: "123456789e305" is about 1.2e313 and
    // "0.0001e313" is 1e309. So the check must weigh digits and exponent together, not the written
    // exponent alone.
    for (const char* text : {"1e400", "-1e400", "1.7976931348623159e308", "123456789e305", "0.0001e313"}) {
        EXPECT_EQ(outcome(decode_with("last", text)),
                  std::string("rejected: row 0: key \"last\": number ") + text + " is beyond the 64-bit float range");
        // "gap" is optional, yet an overflow there still rejects the row rather than leaving the
        // member absent. Only the prefix of the reason is compared.
        EXPECT_TRUE(outcome(decode_with("gap", text)).starts_with("rejected: row 0: key \"gap\": number"));
    }
    // Small magnitudes with large exponents are not overflows.
    const DecodeResult tiny = decode_with("last", "0.00000000001e-320");
    const model::SymbolRow* row = row_of(tiny);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->last, 0.0);
}

TEST(NumberRules, IntegerMembersTakeOnlyIntegersInRange) {
    struct IntCase {
        const char* key;
        const char* text;
        std::int64_t expected;  // ignored when rejected
        const char* reason;     // nullptr when accepted
    };
    // Both ends of the int64 range decode, and one past either end is rejected. "-0" and any
    // exponent are refused for integer members even when the value is whole, as in "0e0" or
    // "1.5e6" (1500000). "float" is an integer member as well.
    const IntCase cases[] = {
        {"vol", "9223372036854775807", INT64_MAX, nullptr},
        {"vol", "-9223372036854775808", INT64_MIN, nullptr},
        {"vol", "0", 0, nullptr},
        {"tc", "-17", -17, nullptr},
        {"vol", "9223372036854775808", 0,
         "integer 9223372036854775808 is outside the range -9223372036854775808 to 9223372036854775807"},
        {"vol", "18446744073709551615", 0, "integer 18446744073709551615 is outside the range"},
        {"vol", "18446744073709551616", 0, "integer 18446744073709551616 is outside the range"},
        {"vpm", "-9223372036854775809", 0, "integer -9223372036854775809 is outside the range"},
        {"float", "9223372036854775808", 0, "integer 9223372036854775808 is outside the range"},
        {"float", "1.0", 0, "expected an integer, found a number with a fraction"},
        {"float", "-0", 0, "expected an integer, found -0"},
        {"tc", "1E3", 0,
         "expected an integer, found 1E3, a number with an exponent (counts are whole numbers written in digits)"},
        {"tc", "0e0", 0, "expected an integer, found 0e0, a number with an exponent"},
        {"vol", "1.5e6", 0, "expected an integer, found 1.5e6, a number with an exponent"},
    };
    for (const IntCase& c : cases) {
        const DecodeResult result = decode_with(c.key, c.text);
        if (c.reason == nullptr) {
            const model::SymbolRow* row = row_of(result);
            ASSERT_NE(row, nullptr) << c.key << " " << c.text << ": " << outcome(result);
            const std::string key = c.key;
            // Picks the field named by the key. The "float" member is held in the optional field
            // `float_`, hence the dereference.
            const std::int64_t got = key == "vol"   ? row->vol
                                     : key == "tc"  ? row->tc
                                     : key == "vpm" ? row->vpm
                                                    : *row->float_;
            EXPECT_EQ(got, c.expected) << c.key << " " << c.text;
        } else {
            // Reasons are matched as prefixes. Several cases give only the start of a message that
            // continues with the range.
            const std::string want = "rejected: row 0: key \"" + std::string(c.key) + "\": " + c.reason;
            EXPECT_TRUE(outcome(result).starts_with(want)) << outcome(result) << "\n  want: " << want;
        }
    }
}

}  // namespace

}  // namespace tv::feed
