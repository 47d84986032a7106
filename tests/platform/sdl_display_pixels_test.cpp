/*
 * Checks the pixel work behind the window: the graphics frame turned into 32-bit pixels through
 * the colour table, text cells drawn with the VGA 8x16 font, the blinking cursor, the centred 4:3
 * letterbox for any window size, and SDL scan codes turned into set-1 keyboard codes. Each test
 * fills a screen model, calls one conversion and reads pixels back by row, column and cell offset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/display_pixels.hpp"
#include "platform/letterbox.hpp"
#include "platform/sdl/scan_codes.hpp"
#include "platform/text_raster.hpp"

namespace tk {
namespace {

// An opaque pixel has alpha in the top byte, then red, green and blue; the conversions are
// compared in this form.
constexpr std::uint32_t rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

// Cells tile the raster, so the raster line is row*kTextCellHeight+y and the raster column is
// column*kTextCellWidth+x.
std::uint32_t text_pixel(const std::vector<std::uint32_t>& pixels, int row, int column, int y,
                         int x) {
    return pixels[(row * kTextCellHeight + y) * kTextRasterWidth + column * kTextCellWidth + x];
}

TEST(DisplayPixels, GraphicsShowFrameThroughLowSixBitsOfColourTable) {
    Vga vga;
    vga.mode = VideoMode::graphics;
    // Colour 5 written with the two high bits set: they have no effect.
    vga.dac[5 * 3 + 0] = 0xFF;
    vga.dac[5 * 3 + 1] = 0x40 | 21;
    vga.dac[5 * 3 + 2] = 0x80;
    vga.dac[200 * 3 + 0] = 1;
    vga.frame[0] = 5;
    vga.frame[319] = 200;
    vga.frame[kPictureArea - 1] = 5;
    std::vector<std::uint32_t> out(kPictureArea);
    graphics_pixels(vga, out.data());
    EXPECT_EQ(out[0], rgb(255, 85, 0));
    EXPECT_EQ(out[319], rgb(4, 0, 0));
    EXPECT_EQ(out[1], rgb(0, 0, 0));
    EXPECT_EQ(out[kPictureArea - 1], rgb(255, 85, 0));
}

TEST(DisplayPixels, TextCellsUseTheVgaColoursAndFont) {
    TextScreen text;
    text.set_attribute(0x1E);  // yellow on blue
    text.write("\xDB");        // full block
    text.set_attribute(0xF0);  // black on bright white: bit 7 is a background colour bit
    text.write(" ");
    std::vector<std::uint32_t> out(kTextRasterWidth * kTextRasterHeight);
    rasterise_text(text, false, out.data());
    const std::uint32_t yellow = rgb(255, 255, 85);
    const std::uint32_t blue = rgb(0, 0, 170);
    for (int y = 0; y < kTextCellHeight; ++y) {
        for (int x = 0; x < kTextCellWidth; ++x) {
            // The ninth column, x 8, takes the eighth font bit. The full block lies in the range
            // where that holds, so that column is inked like the rest.
            const bool ink = kVgaFont8x16[0xDB * 16 + y] & (0x80 >> (x < 8 ? x : 7));
            ASSERT_EQ(text_pixel(out, 0, 0, y, x), ink ? yellow : blue) << y << "," << x;
            // A space has no ink, so the whole second cell is background.
            ASSERT_EQ(text_pixel(out, 0, 1, y, x), rgb(255, 255, 255));
        }
    }
    // An untouched cell: light grey on black space.
    EXPECT_EQ(text_pixel(out, 24, 79, 8, 4), rgb(0, 0, 0));
}

TEST(DisplayPixels, NinthColumnRepeatsEighthOnlyForLineGraphics) {
    std::vector<std::uint32_t> out(kTextRasterWidth * kTextRasterHeight);
    int eighth_column_inked_outside_range = 0;
    for (int code : {0xB1, 0xB2, 0xB3, 0xBF, 0xC0, 0xC4, 0xCD, 0xDB, 0xDF, 0xE0, 0xFE}) {
        TextScreen one;
        one.write(std::string(1, char(code)));
        rasterise_text(one, false, out.data());
        // Only codes 0xC0-0xDF repeat the eighth column into the ninth. Elsewhere the ninth stays
        // background, black by default, even where the eighth is inked.
        const bool repeats = code >= 0xC0 && code <= 0xDF;
        for (int y = 0; y < kTextCellHeight; ++y) {
            const bool eighth = kVgaFont8x16[code * 16 + y] & 0x01;
            if (eighth && !repeats) ++eighth_column_inked_outside_range;
            const std::uint32_t expected = (repeats && eighth) ? rgb(170, 170, 170) : rgb(0, 0, 0);
            EXPECT_EQ(text_pixel(out, 0, 0, y, 8), expected) << std::hex << code << " row " << y;
        }
    }
    // The cases include glyphs whose eighth column is inked but must not spill over.
    EXPECT_GT(eighth_column_inked_outside_range, 0);
}

TEST(DisplayPixels, CursorIsABlinkingUnderlineInTheCellsForeground) {
    TextScreen text;
    text.set_attribute(0x0C);
    text.write("AB");  // cursor now at row 0, column 2, a blank in light grey
    // Changing the attribute afterwards must not recolour the cursor, which takes the foreground
    // of the cell under it, the grey blank.
    text.set_attribute(0x0C);
    std::vector<std::uint32_t> on(kTextRasterWidth * kTextRasterHeight);
    std::vector<std::uint32_t> off(kTextRasterWidth * kTextRasterHeight);
    rasterise_text(text, true, on.data());
    rasterise_text(text, false, off.data());
    const std::uint32_t grey = rgb(170, 170, 170);
    for (int x = 0; x < kTextCellWidth; ++x) {
        EXPECT_EQ(text_pixel(on, 0, 2, 13, x), grey);
        EXPECT_EQ(text_pixel(on, 0, 2, 14, x), grey);
        EXPECT_EQ(text_pixel(on, 0, 2, 12, x), rgb(0, 0, 0));
        EXPECT_EQ(text_pixel(on, 0, 2, 15, x), rgb(0, 0, 0));
        EXPECT_EQ(text_pixel(off, 0, 2, 13, x), rgb(0, 0, 0));
    }
    // The blink phase is on for 0-15, off for 16-31 and on again at 32, a cycle of 32 that is lit
    // for half its length.
    EXPECT_TRUE(text_cursor_on(0));
    EXPECT_TRUE(text_cursor_on(15));
    EXPECT_FALSE(text_cursor_on(16));
    EXPECT_FALSE(text_cursor_on(31));
    EXPECT_TRUE(text_cursor_on(32));
}

TEST(DisplayPixels, LetterboxKeepsFourToThreeCentred) {
    struct Case {
        int w, h;
        PixelRect expected;
    };
    // Worked: 1280x1024 is limited by width, so it is 960 high and (1024-960)/2 = 32 down.
    // 1920x1080 is limited by height, so it is 1440 wide and 240 in. 100x1000 gives 75 high, and
    // (1000-75)/2 rounds down to 462. An empty window gives an empty rect.
    for (const Case& c : {
             Case{960, 720, {0, 0, 960, 720}},
             Case{1280, 1024, {0, 32, 1280, 960}},
             Case{1920, 1080, {240, 0, 1440, 1080}},
             Case{641, 480, {0, 0, 640, 480}},
             Case{100, 1000, {0, 462, 100, 75}},
             Case{0, 0, {}},
         }) {
        EXPECT_EQ(letterbox_4_3(c.w, c.h), c.expected) << c.w << "x" << c.h;
    }
}

TEST(ScanCodes, PhysicalKeysGiveSetOneMakeCodes) {
    struct Case {
        SDL_Scancode key;
        std::uint8_t code;
        bool extended;
    };
    // Extended keys share the code of their left-hand or keypad twin and differ only in the flag.
    // A key with no set-1 code, such as F13, gives code 0.
    for (const Case& c : {
             Case{SDL_SCANCODE_ESCAPE, 0x01, false},  Case{SDL_SCANCODE_1, 0x02, false},
             Case{SDL_SCANCODE_0, 0x0B, false},       Case{SDL_SCANCODE_BACKSPACE, 0x0E, false},
             Case{SDL_SCANCODE_Q, 0x10, false},       Case{SDL_SCANCODE_RETURN, 0x1C, false},
             Case{SDL_SCANCODE_LCTRL, 0x1D, false},   Case{SDL_SCANCODE_A, 0x1E, false},
             Case{SDL_SCANCODE_L, 0x26, false},       Case{SDL_SCANCODE_LSHIFT, 0x2A, false},
             Case{SDL_SCANCODE_Z, 0x2C, false},       Case{SDL_SCANCODE_M, 0x32, false},
             Case{SDL_SCANCODE_RSHIFT, 0x36, false},  Case{SDL_SCANCODE_LALT, 0x38, false},
             Case{SDL_SCANCODE_SPACE, 0x39, false},   Case{SDL_SCANCODE_F10, 0x44, false},
             Case{SDL_SCANCODE_KP_0, 0x52, false},    Case{SDL_SCANCODE_F12, 0x58, false},
             Case{SDL_SCANCODE_RCTRL, 0x1D, true},    Case{SDL_SCANCODE_RALT, 0x38, true},
             Case{SDL_SCANCODE_KP_ENTER, 0x1C, true}, Case{SDL_SCANCODE_UP, 0x48, true},
             Case{SDL_SCANCODE_LEFT, 0x4B, true},     Case{SDL_SCANCODE_RIGHT, 0x4D, true},
             Case{SDL_SCANCODE_DOWN, 0x50, true},     Case{SDL_SCANCODE_F13, 0x00, false},
         }) {
        const Set1Key key = set1_key(c.key);
        EXPECT_EQ(key.code, c.code) << int(c.key);
        EXPECT_EQ(key.extended, c.extended) << int(c.key);
    }
}

}  // namespace
}  // namespace tk
