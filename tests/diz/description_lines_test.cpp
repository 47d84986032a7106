/*
 * Tests the eleven lines of a new description. The lines are passed through a headless text screen
 * to compare their look as UTF-8, the logo's lines are checked for length, allowed bytes and
 * frame, and then each line after the logo is checked byte for byte, including the line that holds
 * the name.
 */
#include "diz/description_lines.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "diz/logo.hpp"
#include "platform/cp437.hpp"
#include "platform/headless/headless_platform.hpp"

namespace tk {
namespace {

// The lines as the text screen shows them, one per row.
std::string shown_on_text_screen(const std::vector<std::string>& lines) {
    // A fresh headless platform gives a blank screen with the cursor in the top-left corner.
    HeadlessPlatform platform;
    TextScreen& screen = platform.vga().text;
    for (const std::string& line : lines) {
        screen.write(line);
        screen.new_line();
    }
    return screen.to_utf8();
}

TEST(DescriptionLines, LookOnTheTextScreen) {
    // Trailing blanks are trimmed by the screen dump; the logo's own lengths are tested below.
    const char* expected =
        "   ░█░  ░   ▀        ░      ▄  ░   ▄\n"
        "  ▀▀█▀▀      ░   ▄█▄  ▄    ▀█▀ ░    ░\n"
        "   ░▀░    ▄       ▀      ░      ▀   ░\n"
        "▓█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█▓\n"
        "▓ ▀█▀ █ █ █ █ █ █▀▀ █ █ █▀█ █▄ █ █▀▀ ▓\n"
        "▓  █  █ █ █ █▀▄ █▀  █▀▄ █ █ █ ▀█ █▀  ▓\n"
        "▓  ▀  ▀▀▀ ▀ ▀ ▀ ▀▀▀ ▀ ▀ ▀▀▀ ▀  ▀ ▀▀▀ ▓\n"
        "   Kesäyön tuike\n"
        "  Hieno demo, tehty TUIKEKONE 1.72:lla\n"
        "▓█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▓\n"
        "▓███████████████████████████▌virna/ORV\n";
    std::string shown = shown_on_text_screen(description_lines(cp437::text("Kesäyön tuike")));
    // The dump is printed so that the picture can be seen in the test output.
    std::cout << shown;
    EXPECT_EQ(shown, expected);
}

TEST(DescriptionLines, LogoKeepsToItsCharactersWidthAndFrame) {
    // The logo may use only these eight bytes.
    const std::string allowed = "\xB0\xB2\xDB\xDC\xDD\xDE\xDF ";
    const auto& logo = logo_lines();
    for (std::size_t i = 0; i < logo.size(); ++i) {
        SCOPED_TRACE("logo line " + std::to_string(i + 1) + ": " + cp437::to_utf8(logo[i]));
        EXPECT_EQ(logo[i].size(), 38u);
        EXPECT_EQ(logo[i].find_first_not_of(allowed), std::string::npos);
        // Lines from the fifth on are framed by the same byte at both ends.
        if (i >= 4) {
            EXPECT_EQ(logo[i].front(), '\xB2');
            EXPECT_EQ(logo[i].back(), '\xB2');
        }
    }
}

TEST(DescriptionLines, NameCreditAndTheBoxClosing) {
    std::vector<std::string> lines = description_lines("\x8E\x84 x");
    ASSERT_EQ(lines.size(), 11u);
    const auto& logo = logo_lines();
    // The description starts with the whole logo, unchanged.
    EXPECT_TRUE(std::equal(logo.begin(), logo.end(), lines.begin()));
    EXPECT_EQ(lines[7], "   \x8E\x84 x");
    // The two trailing spaces are part of the line.
    EXPECT_EQ(lines[8], "  Hieno demo, tehty TUIKEKONE 1.72:lla  ");
    EXPECT_EQ(lines[9], "\xB2\xDB" + std::string(34, '\xDC') + "\xDB\xB2");
    EXPECT_EQ(lines[10], "\xB2" + std::string(27, '\xDB') + "\xDDvirna/ORV");
    EXPECT_EQ(lines[9].size(), 38u);
    EXPECT_EQ(lines[10].size(), 38u);
    // An empty name leaves only the three-space indent.
    EXPECT_EQ(description_lines("")[7], "   ");
}

}  // namespace
}  // namespace tk
