/*
 * Checks that code page 437 bytes and UTF-8 convert both ways, that anything without a code or not
 * valid UTF-8 becomes an underscore, and that single bytes are upper-cased the DOS way.
 */
#include "platform/cp437.hpp"

#include <gtest/gtest.h>

namespace tk {
namespace {

TEST(Cp437, EveryCodeSurvivesTheTripThroughUtf8) {
    std::string all;
    // Every byte except zero, so the round trip covers each nonzero code.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    std::string utf8 = cp437::to_utf8(all);
    // Control codes travel as their glyphs, never raw.
    for (char c : utf8) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << int(c);
    EXPECT_EQ(cp437::from_utf8(utf8), all);
}

TEST(Cp437, FinnishTextAndNames) {
    EXPECT_EQ(cp437::from_utf8("MITÄÄN"), "\x4D\x49\x54\x8E\x8E\x4E");
    EXPECT_EQ(cp437::from_utf8("PYÖRII"), "\x50\x59\x99\x52\x49\x49");
    EXPECT_EQ(cp437::from_utf8("tehdäänpä"), "tehd\x84\x84np\x84");
    EXPECT_EQ(cp437::to_utf8("\x1B[31m"), "←[31m");
}

TEST(Cp437, BytesThatAreNotUtf8AndCharactersWithoutACodeBecomeUnderscores) {
    EXPECT_EQ(cp437::from_utf8("a\xFF"
                               "b"),
              "a_b");
    // Each byte of an invalid sequence becomes its own underscore: two for the overlong pair,
    // three for the surrogate. A whole valid character without a code gives only one.
    EXPECT_EQ(cp437::from_utf8("\xC3"), "_");            // cut short
    EXPECT_EQ(cp437::from_utf8("\xC0\x80"), "__");       // overlong
    EXPECT_EQ(cp437::from_utf8("\xED\xA0\x80"), "___");  // surrogate
    EXPECT_EQ(cp437::from_utf8("€日"), "__");
}

TEST(Cp437, UpperCaseAsDosGivesNames) {
    // Some letters above 0x7F map to other bytes of the code page, while capitals, digits and a
    // byte with no case stay as they are.
    struct Case {
        std::uint8_t lower, upper;
    } cases[] = {{'a', 'A'},   {'z', 'Z'},   {0x84, 0x8E}, {0x94, 0x99}, {0x86, 0x8F},
                 {0x82, 0x90}, {0x81, 0x9A}, {'A', 'A'},   {'1', '1'},   {0xE1, 0xE1}};
    for (auto c : cases) EXPECT_EQ(cp437::to_upper(c.lower), c.upper) << int(c.lower);
}

}  // namespace
}  // namespace tk
