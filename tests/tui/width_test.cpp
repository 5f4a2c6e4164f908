/*
 * Tests the character width function against ICU's Unicode properties for every code point, checks
 * a list of known widths, and checks that cutting text to a column count keeps whole characters
 * and marks a cut with an ellipsis.
 */
#include "tui/width.hpp"

#include <gtest/gtest.h>

#include <unicode/uchar.h>

namespace tv::tui {

namespace {

// The rule, asked of ICU for every code point: the shortcuts for common
// ranges must give the same widths.
int width_from_properties(char32_t c) {
    const auto cp = static_cast<UChar32>(c);
    const auto type = u_charType(cp);
    // Control and format characters take one column, combining and enclosing marks none, East
    // Asian wide and fullwidth two, and everything else one.
    if (is_control(c) || type == U_FORMAT_CHAR) return 1;  // drawn as U+FFFD
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK) return 0;
    const auto eaw = u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH);
    return eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH ? 2 : 1;
}

TEST(CharWidth, AgreesWithTheUnicodePropertiesEverywhere) {
    for (char32_t c = 0; c <= 0x10ffff; ++c) {
        // Surrogate code points are not characters and are skipped.
        if (c >= 0xd800 && c <= 0xdfff) continue;
        ASSERT_EQ(char_width(c), width_from_properties(c)) << std::hex << "U+" << static_cast<unsigned>(c);
    }
}

TEST(CharWidth, KnownWidths) {
    struct Case {
        char32_t c;
        int width;
    };
    for (const Case& k : {Case{U'A', 1}, Case{0x1b, 1}, Case{0x9b, 1}, Case{0x2028, 1}, Case{0xad, 1}, Case{0x200b, 1},
                          Case{0x301, 0}, Case{U'─', 1}, Case{U'●', 1}, Case{U'漢', 2}, Case{0xff21, 2}}) {
        EXPECT_EQ(char_width(k.c), k.width) << std::hex << static_cast<unsigned>(k.c);
    }
}

TEST(CutWithEllipsis, KeepsWhatFitsAndMarksACut) {
    struct Case {
        const char* text;
        std::size_t columns;
        const char* cut;
    };
    for (const Case& k : {Case{"AAPL", 6, "AAPL"}, Case{"BTCUSD", 6, "BTCUSD"}, Case{"BTC-USDT", 6, "BTC-U…"},
                          Case{"BTC-USD", 6, "BTC-U…"}, Case{"漢字漢字", 6, "漢字…"}, Case{"AB漢字", 4, "AB…"},
                          Case{"AAPL\u200b", 6, "AAPL\u200b"}, Case{"ABC", 0, ""}, Case{"", 3, ""}}) {
        EXPECT_EQ(cut_with_ellipsis(k.text, k.columns), k.cut) << k.text << " in " << k.columns;
        // Every cut must fit its columns: "漢字漢字" in 6 keeps "漢字" (4 columns) plus "…" (1), 5 in
        // all, since a third 漢 would need 7.
        EXPECT_LE(text_width(cut_with_ellipsis(k.text, k.columns)), k.columns) << k.text;
    }
}

}  // namespace

}  // namespace tv::tui
