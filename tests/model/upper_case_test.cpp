#include <gtest/gtest.h>

#include <string>

#include "model/upper_case.hpp"

namespace tv::model {

namespace {

struct UpperCase {
    std::string text;
    std::string upper;
};

TEST(UpperCase, FullLanguageIndependentMapping) {
    const UpperCase cases[] = {
        {"", ""},
        {"apple inc. 123 @[`{", "APPLE INC. 123 @[`{"},
        {"straße", "STRASSE"},  // one character becomes two
        {"ﬁne", "FINE"},        // a ligature splits
        {"café", "CAFÉ"},
        {"istanbul ı", "ISTANBUL I"},  // no Turkish rule: both i and dotless ı become I
        {"ǆ", "Ǆ"},
        {"日本 ok", "日本 OK"},  // scripts without case pass through
        {"\xff"
         "ab",
         "\xff"
         "AB"},  // invalid UTF-8 is kept, the rest still maps
    };
    for (const UpperCase& c : cases) {
        EXPECT_EQ(upper_case(c.text), c.upper) << c.text;
    }
}

TEST(UpperCase, TextThatTriplesInLength) {
    // Each ΐ (2 bytes) becomes three code points of 6 bytes: more than any first guess.
    std::string text;
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        text += "ΐ";
        expected += "\u0399\u0308\u0301";
    }
    EXPECT_EQ(upper_case(text), expected);
}

TEST(UpperCase, ReusedBufferIsReplaced) {
    std::string buffer = "a much longer earlier content";
    upper_case_into("ß", buffer);
    EXPECT_EQ(buffer, "SS");
    upper_case_into("x", buffer);
    EXPECT_EQ(buffer, "X");
}

}  // namespace

}  // namespace tv::model
