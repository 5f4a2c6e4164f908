// The UTF-8 module: the two lossy readings (one replacement per maximal
// ill-formed part, one per byte), and the cuts that step back over trail bytes.
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <string>
#include <utility>
#include <vector>

namespace tv::base {

namespace {

TEST(Utf8Lossy, MalformedUtf8BecomesOneReplacementPerMaximalPart) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"\xc3\xa9", "\xc3\xa9"},
        {"\xff", "\xef\xbf\xbd"},
        {"\xe2\x82", "\xef\xbf\xbd"},  // cut short: one part
        {"\xe2\x82x", "\xef\xbf\xbdx"},
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},                  // surrogate: no valid start
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                                  // overlong
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // past U+10FFFF
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(utf8_lossy(bytes), text) << testing::PrintToString(bytes);
        EXPECT_EQ(is_valid_utf8(bytes), bytes == text) << testing::PrintToString(bytes);
    }
}

// The screen shows each byte of a broken sequence as a replacement of its own.
TEST(NextCodePoint, MalformedSequencesGiveOneReplacementPerByte) {
    const std::vector<std::pair<std::string, std::u32string>> cases = {
        {"a\xc3\xa9", U"aé"},
        {"\xf0\x9f\x98\x80", U"😀"},
        {"\xe2\x82x", U"\ufffd\ufffdx"},          // cut short
        {"\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},  // surrogate
        {"\xc0\xaf", U"\ufffd\ufffd"},            // overlong
        {"\xf4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd"},
        {"\x80\xff", U"\ufffd\ufffd"},
    };
    for (const auto& [bytes, expected] : cases) {
        std::u32string decoded;
        for (std::size_t pos = 0; pos < bytes.size();) decoded += next_code_point(bytes, pos);
        EXPECT_EQ(decoded, expected) << testing::PrintToString(bytes);
    }
}

// Stepping back walks over every trail byte, even a run that no valid lead
// starts: the byte before such a run is read as its lead and left out with it.
TEST(CutUtf8, BacksOffOverTrailBytes) {
    struct Case {
        std::string text;
        std::size_t max_bytes;
        std::string head;
    };
    const std::vector<Case> cases = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"a\xc3\xa9z", 2, "a"},
        {"a\xc3\xa9z", 3, "a\xc3\xa9"},
        {"\xe2\x82\xac\xe2\x82\xac", 5, "\xe2\x82\xac"},
        {"ab\x80\x80\x80z", 4, "a"},
        {"\x80\x80\x80", 2, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cut_utf8(c.text, c.max_bytes), c.head) << testing::PrintToString(c.text) << " at " << c.max_bytes;
    }
}

TEST(PopCodePoint, RemovesTheLastCharacterWholeAndAnyTrailBytesBeforeIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ab", "a"}, {"x\xf0\x9f\x98\x80", "x"}, {"a\xc3\xa9", "a"}, {"", ""}, {"a\x80\x80", ""}, {"\x80", ""},
    };
    for (const auto& [text, rest] : cases) {
        std::string popped = text;
        pop_code_point(popped);
        EXPECT_EQ(popped, rest) << testing::PrintToString(text);
    }
}

// Whatever value it is given, the encoder writes the same bit pattern: the
// four-byte form for values past U+10FFFF, three bytes for a surrogate.
TEST(AppendUtf8, EncodesByLength) {
    const std::vector<std::pair<char32_t, std::string>> cases = {
        {U'A', "A"},
        {0x7ff, "\xdf\xbf"},
        {U'€', "\xe2\x82\xac"},
        {0xd800, "\xed\xa0\x80"},
        {U'😀', "\xf0\x9f\x98\x80"},
        {0x110000, "\xf4\x90\x80\x80"},
    };
    for (const auto& [c, bytes] : cases) {
        std::string out = "x";
        append_utf8(out, c);
        EXPECT_EQ(out, "x" + bytes) << std::hex << static_cast<unsigned>(c);
    }
}

// The shortcuts for common ranges agree with ICU on every code point.
TEST(DrawnAsItself, AllButControlsSeparatorsAndFormatCharacters) {
    for (char32_t c = 0; c <= 0x10ffff; ++c) {
        if (c >= 0xd800 && c <= 0xdfff) continue;
        const bool hidden = c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029 ||
                            u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR;
        ASSERT_EQ(is_drawn_as_itself(c), !hidden) << std::hex << "U+" << static_cast<unsigned>(c);
    }
}

TEST(DrawnText, EachHiddenCharacterAndBrokenByteBecomesOneReplacement) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"AAPL", "AAPL"},
        {"A\033B", "A\ufffdB"},
        {"AB\nCD", "AB\ufffdCD"},
        {"\t\x7f\u0085", "\ufffd\ufffd\ufffd"},
        {"LS\u2028PS\u2029", "LS\ufffdPS\ufffd"},
        {"A\u200bB\u00ad", "A\ufffdB\ufffd"},
        {"\u0410APL\u00a0 \ufffd", "\u0410APL\u00a0 \ufffd"},  // drawn as themselves
        {"e\u0301", "e\u0301"},
        {"A\xe2\x82", "A\ufffd\ufffd"},
    };
    for (const auto& [text, drawn] : cases) {
        EXPECT_EQ(drawn_text(text), drawn) << testing::PrintToString(text);
        EXPECT_EQ(is_drawn_unchanged(text), text == drawn) << testing::PrintToString(text);
    }
}

}  // namespace

}  // namespace tv::base
