/*
 * Checks the text screen model: which bytes move the cursor and which become glyphs, how writing
 * wraps at column 80 and scrolls at the bottom row, how colour changes the attribute, and how the
 * screen is dumped as UTF-8 and as ANSI text.
 */
#include "platform/text_screen.hpp"

#include <gtest/gtest.h>

namespace tk {
namespace {

TEST(TextScreen, ControlCodesMoveTheCursorAndEverythingElseIsAGlyph) {
    TextScreen t;
    // Backspace moves one column left without erasing, so X lands on the c: "abc" then back to
    // column 2 gives "abX".
    t.write("abc\bX");
    EXPECT_EQ(t.row_text(0), "abX");
    // Carriage return goes to column 0 on the same row, so Z overwrites the a and leaves the
    // cursor at column 1.
    t.write("\rZ");
    EXPECT_EQ(t.row_text(0), "ZbX");
    EXPECT_EQ(t.cursor_column(), 1);
    t.write("\nq");  // line feed alone keeps the column
    EXPECT_EQ(t.cursor_row(), 1);
    // The line feed kept column 1, so row 1 starts with a blank cell before the q.
    EXPECT_EQ(t.row_text(1), " q");
    EXPECT_TRUE(t.put(0x07));  // the bell shows nothing
    // Escape, 0x01 and NUL are not control codes here. The bell did not move the cursor, so they
    // land at columns 2, 3 and 4 and leave it at 5.
    t.write(std::string("\x1B\x01\x00", 3));
    EXPECT_EQ(t.cell(1, 2).character, 0x1B);
    EXPECT_EQ(t.cell(1, 3).character, 0x01);
    EXPECT_EQ(t.cursor_column(), 5);
}

TEST(TextScreen, BackspaceStopsAtTheLeftEdge) {
    TextScreen t;
    t.write("\b\bA");
    EXPECT_EQ(t.row_text(0), "A");
}

TEST(TextScreen, WritingPastColumn80WrapsAndTheBottomLineScrolls) {
    TextScreen t;
    t.write(std::string(80, 'x'));
    EXPECT_EQ(t.cursor_row(), 1);
    EXPECT_EQ(t.cursor_column(), 0);
    for (int i = 0; i < 30; ++i) {
        t.write(std::to_string(i));
        t.new_line();
    }
    // 31 lines were started on 25 rows: the first seven went off the top.
    EXPECT_EQ(t.row_text(0), "6");
    EXPECT_EQ(t.row_text(23), "29");
    // The last row is blank because the final new_line moved the cursor onto it.
    EXPECT_EQ(t.row_text(24), "");
    EXPECT_EQ(t.cursor_row(), 24);
}

TEST(TextScreen, ColourChangesTheForegroundAndKeepsTheBackground) {
    TextScreen t;
    t.set_attribute(0x17);
    t.set_text_colour(12);
    t.write("r");
    // 0x17 keeps its upper nibble 1 as the background. Colour 12 (0xC) replaces the low nibble 7,
    // which gives 0x1C.
    EXPECT_EQ(t.cell(0, 0).attribute, 0x1C);
    t.clear();
    // clear fills even the far corner with a blank in the current attribute and sends the cursor
    // home.
    EXPECT_EQ(t.cell(24, 79), (TextCell{' ', 0x1C}));
    EXPECT_EQ(t.cursor_row(), 0);
}

TEST(TextScreen, DumpsAsUtf8WithoutTrailingBlanks) {
    TextScreen t;
    t.write("ei l\x94yd\x84  ");
    t.new_line();
    t.new_line();
    t.write("\x1B");
    // Trailing blanks are cut from each row and every row ends in a newline. Empty rows after the
    // last written one are not output at all.
    EXPECT_EQ(t.to_utf8(), "ei löydä\n\n←\n");
    std::string ansi = t.to_ansi();
    EXPECT_NE(ansi.find("\x1b[0;37mei löydä"), std::string::npos);
    // The only escape bytes are those of the colour sequences.
    for (std::size_t at = ansi.find('\x1b'); at != std::string::npos;
         at = ansi.find('\x1b', at + 1)) {
        EXPECT_EQ(ansi[at + 1], '[');
    }
}

}  // namespace
}  // namespace tk
