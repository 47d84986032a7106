/*
 * Tests how a VGA state becomes an RGB image of any size. display_area gives the rectangle the
 * picture occupies; FrameScaler fills it in nearest, sharp or integer mode, paints the rest black
 * and reports from draw() whether anything visible changed since its last call. Expected pixels
 * come from the VGA frame looked up in its DAC table, or from rasterise_text's indices into
 * kTextColours in text mode, each channel widened by dac_to_8bit. The last tests cover the text
 * rasteriser and the FrameRate parsing and frame counting.
 */
#include "export/frame_scaler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "export/frame_rate.hpp"
#include "platform/text_raster.hpp"
#include "support/brightness.hpp"

namespace tk {
namespace {

TEST(DisplayArea, WholeMultiplesOf320x200FillTheImageOtherSizesGetTheCentred4To3Area) {
    struct Case {
        int w, h;
        ImageRect area;
    } cases[] = {
        {320, 200, {0, 0, 320, 200}},     {640, 400, {0, 0, 640, 400}},
        {1440, 1080, {0, 0, 1440, 1080}}, {1920, 1080, {240, 0, 1440, 1080}},
        {640, 640, {0, 80, 640, 480}},    {720, 400, {93, 0, 533, 400}},
        {320, 400, {0, 80, 320, 240}},
    };
    // 320x200, 640x400 and the exactly 4:3 1440x1080 fill the image; other sizes get the largest
    // 4:3 rectangle, centred, with fractions dropped. For example, 1920x1080 gives 1440 wide at x
    // (1920 - 1440) / 2 = 240, 720x400 gives 400·4/3 = 533 wide at x (720 - 533) / 2 = 93, and
    // 640x640 gives 640x480 at y 80.
    for (const Case& c : cases) EXPECT_EQ(display_area(c.w, c.h), c.area) << c.w << "x" << c.h;
}

Vga graphics_test_card() {
    Vga vga;
    vga.mode = VideoMode::graphics;
    // Each pixel's index is its column plus its row, taken mod 256 by the cast, so neighbouring
    // pixels differ and any shift in the scaled image shows.
    for (std::size_t i = 0; i < kPictureArea; ++i) vga.frame[i] = std::uint8_t(i % 320 + i / 320);
    for (std::size_t i = 0; i < vga.dac.size(); ++i)
        vga.dac[i] = std::uint8_t(i * 5);  // high bits ignored
    return vga;
}

std::array<std::uint8_t, 3> expected_colour(const Vga& vga, int x, int y) {
    // Reads the palette index at (x, y) and widens its three DAC entries with dac_to_8bit.
    const std::uint8_t index = vga.frame[std::size_t(y) * 320 + std::size_t(x)];
    return {dac_to_8bit(vga.dac[index * 3u]), dac_to_8bit(vga.dac[index * 3u + 1]),
            dac_to_8bit(vga.dac[index * 3u + 2])};
}

std::array<std::uint8_t, 3> pixel(FrameScaler& s, int x, int y) {
    const std::uint8_t* p =
        s.rgb() + (std::size_t(y) * std::size_t(s.width()) + std::size_t(x)) * 3;
    return {p[0], p[1], p[2]};
}

TEST(FrameScaler, NearestNeighbourThroughTheColourTableWithBlackBorders) {
    const Vga vga = graphics_test_card();
    struct Case {
        int w, h;
    } sizes[] = {{320, 200}, {640, 400}, {1440, 1080}, {400, 300}, {1920, 1080}};
    for (const Case& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        // Built without a mode, the scaler is held to the centre-sample rule below.
        FrameScaler scaler(size.w, size.h);
        ASSERT_TRUE(scaler.draw(vga, false));
        const ImageRect a = display_area(size.w, size.h);
        int wrong = 0;
        for (int y = 0; y < size.h; ++y) {
            for (int x = 0; x < size.w; ++x) {
                const bool inside = x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
                std::array<std::uint8_t, 3> want = {0, 0, 0};
                if (inside) {
                    // The source pixel under the output pixel's centre.
                    const int sx = int((2 * (x - a.x) + 1) * 320LL / (2LL * a.w));
                    const int sy = int((2 * (y - a.y) + 1) * 200LL / (2LL * a.h));
                    want = expected_colour(vga, sx, sy);
                }
                // Pixels outside the display area must be black.
                wrong += pixel(scaler, x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// One-pixel black and white stripes across (rows) or down (columns) the picture.
Vga stripes(bool rows) {
    Vga vga;
    vga.mode = VideoMode::graphics;
    vga.dac[3] = vga.dac[4] = vga.dac[5] = 63;  // colour 1 white, 0 black
    for (std::size_t i = 0; i < kPictureArea; ++i) {
        vga.frame[i] = std::uint8_t(((rows ? i / kScreenWidth : i % kScreenWidth) + 1) % 2);
    }
    return vga;
}

double stripe_spread(FrameScaler& scaler, bool rows) {
    // Only the display area is measured, so black borders do not weigh in.
    const ImageRect a = display_area(scaler.width(), scaler.height());
    const test::RgbView image{scaler.rgb(), scaler.width(), scaler.height()};
    const test::Area area{a.x, a.y, a.w, a.h};
    const int lines = rows ? int(kScreenHeight) : int(kScreenWidth);
    const std::vector<double> profile =
        rows ? test::row_brightness(image, area) : test::column_brightness(image, area);
    // Brightness is taken per source line across the area, grouped by the alternating lines and
    // reduced to one spread by the brightness helpers; a small spread means the white stripes came
    // out equally bright.
    return test::spread(test::brightness_per_run(profile, lines, test::alternate_lines(lines, 0)));
}

TEST(FrameScaler, SharpGivesEveryStripeTheSameBrightnessWhereNearestCannot) {
    struct Case {
        int w, h;
        bool rows;
        bool nearest_uneven;  // the factor is not whole
    } cases[] = {
        {1440, 1080, true, true},  // 5.4: rows of 5 and of 6
        // 4.5: columns of 4 and 5 alternate, so every white column gets the same.
        {1440, 1080, false, false},
        {960, 720, true, true},    // 3.6: rows of 3 and of 4
        {960, 720, false, false},  // 3
        {1111, 833, true, true},
        {1111, 833, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) +
                     (c.rows ? " rows" : " columns"));
        const Vga vga = stripes(c.rows);
        FrameScaler sharp(c.w, c.h, ScaleMode::sharp);
        ASSERT_TRUE(sharp.draw(vga, false));
        // Sharp must keep every case under 0.02, while nearest passes only where its output lines
        // per stripe come out even.
        EXPECT_LT(stripe_spread(sharp, c.rows), 0.02);
        FrameScaler nearest(c.w, c.h, ScaleMode::nearest);
        ASSERT_TRUE(nearest.draw(vga, false));
        if (c.nearest_uneven) {
            EXPECT_GT(stripe_spread(nearest, c.rows), 0.15);
        } else {
            EXPECT_LT(stripe_spread(nearest, c.rows), 0.01);
        }
    }
}

// The span of output pixel i in source pixels.
struct Span {
    double begin, end;
};
Span source_span(int i, int output, int source) {
    return {double(i) * source / output, double(i + 1) * source / output};
}

TEST(FrameScaler, SharpKeepsEachSourcePixelsColourAndBlendsOnlyWhereABoundaryRunsThrough) {
    const Vga card = graphics_test_card();
    Vga text;
    // Attribute 0x1E and 2000 glyphs from 0xB0 up, repeating every 48, are enough to fill every
    // cell of an 80 by 25 screen.
    text.text.set_attribute(0x1E);
    for (int i = 0; i < 2000; ++i) text.text.write(std::string(1, char(0xB0 + i % 48)));
    std::vector<std::uint8_t> text_colours(std::size_t(kTextRasterWidth) * kTextRasterHeight);
    rasterise_text(text.text, false, text_colours.data());

    struct Case {
        const Vga* vga;
        int w, h;
    } cases[] = {{&card, 1440, 1080}, {&card, 1000, 750}, {&text, 1440, 1080}, {&text, 963, 722}};
    for (const Case& c : cases) {
        const bool graphics = c.vga->mode == VideoMode::graphics;
        SCOPED_TRACE(std::string(graphics ? "graphics " : "text ") + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        const int sw = graphics ? int(kScreenWidth) : kTextRasterWidth;
        const int sh = graphics ? int(kScreenHeight) : kTextRasterHeight;
        auto colour = [&](int sx, int sy) -> std::array<std::uint8_t, 3> {
            if (graphics) return expected_colour(*c.vga, sx, sy);
            const std::uint8_t index = text_colours[std::size_t(sy) * sw + std::size_t(sx)];
            return {dac_to_8bit(kTextColours[index][0]), dac_to_8bit(kTextColours[index][1]),
                    dac_to_8bit(kTextColours[index][2])};
        };
        FrameScaler scaler(c.w, c.h, ScaleMode::sharp);
        ASSERT_TRUE(scaler.draw(*c.vga, false));
        // Sharp output mixes colours, so it does not report itself as indexed.
        EXPECT_FALSE(scaler.indexed());
        const ImageRect a = display_area(c.w, c.h);
        int wrong_inside = 0, out_of_range = 0, blended = 0;
        for (int y = 0; y < a.h; ++y) {
            const Span sy = source_span(y, a.h, sh);
            // Gives the source rows this output row overlaps. For a.h = 1080 over 200 rows, y = 0
            // spans 0..0.185 and stays in row 0, while y = 5 spans 0.926..1.111 and touches rows 0
            // and 1.
            const int y0 = int(sy.begin), y1 = std::min(int(std::ceil(sy.end)) - 1, sh - 1);
            for (int x = 0; x < a.w; ++x) {
                const Span sx = source_span(x, a.w, sw);
                const int x0 = int(sx.begin), x1 = std::min(int(std::ceil(sx.end)) - 1, sw - 1);
                const auto got = pixel(scaler, a.x + x, a.y + y);
                // An output pixel wholly inside one source pixel must carry its colour exactly.
                if (x0 == x1 && y0 == y1) {
                    wrong_inside += got != colour(x0, y0);
                    continue;
                }
                ++blended;
                // A blend lies between the colours it mixes, channel by channel.
                for (int ch = 0; ch < 3; ++ch) {
                    // Finds the range of this channel over every source pixel the output pixel
                    // touches.
                    int low = 255, high = 0;
                    for (int yy = y0; yy <= y1; ++yy) {
                        for (int xx = x0; xx <= x1; ++xx) {
                            low = std::min<int>(low, colour(xx, yy)[ch]);
                            high = std::max<int>(high, colour(xx, yy)[ch]);
                        }
                    }
                    out_of_range += got[ch] < low || got[ch] > high;
                }
            }
        }
        EXPECT_EQ(wrong_inside, 0);
        EXPECT_EQ(out_of_range, 0);
        // Only the lines a boundary runs through: at most one per boundary each way.
        EXPECT_LE(blended, (sw - 1) * a.h + (sh - 1) * a.w);
        EXPECT_GT(blended, 0);
        // Its indices are the nearest-neighbour picture.
        FrameScaler nearest(c.w, c.h, ScaleMode::nearest);
        nearest.draw(*c.vga, false);
        const std::size_t pixels = std::size_t(c.w) * c.h;
        EXPECT_TRUE(std::equal(scaler.indices(), scaler.indices() + pixels, nearest.indices()));
    }
}

TEST(FrameScaler, IntegerModeIsPixelForPixelByWholeFactorsCentredInBlack) {
    const Vga card = graphics_test_card();
    Vga text;
    text.text.set_attribute(0x4F);
    text.text.write("integer");
    struct Case {
        int w, h;
        ImageRect graphics_area, text_area;
    } cases[] = {
        {1440, 1080, {80, 40, 1280, 1000}, {0, 140, 1440, 800}},
        {960, 720, {0, 60, 960, 600}, {120, 160, 720, 400}},
        {700, 400, {189, 0, 320, 400}, {83, 0, 533, 400}},  // text does not fit: nearest
    };
    // The expected rectangles are the whole-factor area centred in display_area's rectangle. At
    // 700x400 that rectangle is 533 wide at x 83, so 320 pixels centred in it start at 83 + (533 -
    // 320) / 2 = 189.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        FrameScaler scaler(c.w, c.h, ScaleMode::integer);
        // Integer mode reports itself as indexed, unlike sharp.
        EXPECT_TRUE(scaler.indexed());
        // Text first, then graphics: nothing of the larger text area may stay around.
        ASSERT_TRUE(scaler.draw(text, false));
        ASSERT_TRUE(scaler.draw(card, false));
        const ImageRect g = c.graphics_area;
        // has_border is expected exactly when the graphics area leaves part of the image
        // uncovered.
        EXPECT_EQ(scaler.has_border(), g.w != c.w || g.h != c.h);
        int wrong = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const bool inside = x >= g.x && x < g.x + g.w && y >= g.y && y < g.y + g.h;
                const std::array<std::uint8_t, 3> want =
                    inside ? expected_colour(card, (x - g.x) * 320 / g.w, (y - g.y) * 200 / g.h)
                           : std::array<std::uint8_t, 3>{0, 0, 0};
                wrong += pixel(scaler, x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The text's area: the first lit pixel is the red background of its first cell.
        ASSERT_TRUE(scaler.draw(text, false));
        const ImageRect t = c.text_area;
        EXPECT_EQ(pixel(scaler, t.x, t.y), (std::array<std::uint8_t, 3>{170, 0, 0}));
        EXPECT_EQ(pixel(scaler, t.x + t.w - 1, t.y + t.h - 1),
                  (std::array<std::uint8_t, 3>{0, 0, 0}));
        if (t.x > 0) {
            EXPECT_EQ(pixel(scaler, t.x - 1, t.y), (std::array<std::uint8_t, 3>{0, 0, 0}));
        }
        if (t.y > 0) {
            EXPECT_EQ(pixel(scaler, t.x, t.y - 1), (std::array<std::uint8_t, 3>{0, 0, 0}));
            // Where the graphics were, outside the text's area: black again.
            EXPECT_EQ(pixel(scaler, g.x, g.y), (std::array<std::uint8_t, 3>{0, 0, 0}));
        }
    }
}

TEST(FrameScaler, TellsWhetherTheDisplayChangedSinceTheLastDraw) {
    Vga vga = graphics_test_card();
    FrameScaler scaler(320, 200);
    EXPECT_TRUE(scaler.draw(vga, false));
    EXPECT_FALSE(scaler.draw(vga, true));  // the cursor is a text-mode thing
    vga.dac[3 * 7 + 1] ^= 1;
    EXPECT_TRUE(scaler.draw(vga, false));
    // Index 63999 is the last pixel of the 320x200 picture, so this change shows.
    vga.frame[63999] ^= 1;
    EXPECT_TRUE(scaler.draw(vga, false));
    vga.frame[64000] ^= 1;  // beyond the picture area: not shown
    EXPECT_FALSE(scaler.draw(vga, false));
    vga.mode = VideoMode::text;
    // Switching to text mode changes the display, while drawing it again unchanged does not.
    EXPECT_TRUE(scaler.draw(vga, false));
    EXPECT_FALSE(scaler.draw(vga, false));
    // In text mode the cursor flag does change the image.
    EXPECT_TRUE(scaler.draw(vga, true));
    vga.text.write("x");
    // New text at the cursor changes the image once more.
    EXPECT_TRUE(scaler.draw(vga, true));
}

TEST(TextRaster, GlyphsInTheirColoursWithTheNinthColumnForLineGraphics) {
    TextScreen text;
    text.set_attribute(0x1E);  // yellow on blue
    text.write("A\xC4");       // a letter and a horizontal line
    // The raster holds one palette index per pixel, with cells 9 pixels wide and 16 high as the
    // loops below address them.
    std::vector<std::uint8_t> px(std::size_t(kTextRasterWidth) * kTextRasterHeight);
    rasterise_text(text, false, px.data());
    auto at = [&](int x, int y) { return px[std::size_t(y) * kTextRasterWidth + std::size_t(x)]; };
    for (int y = 0; y < 16; ++y) {
        for (int c = 0; c < 2; ++c) {
            const std::uint8_t bits = kVgaFont8x16[(c == 0 ? 'A' : 0xC4) * 16 + y];
            for (int x = 0; x < 8; ++x) {
                // Font bits run from the high bit at the left; set bits take the foreground index
                // 0x0E of attribute 0x1E, clear ones its background 0x01.
                EXPECT_EQ(at(c * 9 + x, y), (bits & (0x80 >> x)) ? 0x0E : 0x01) << c << "," << x;
            }
            // Only line graphics reach into the ninth column.
            const bool ninth = c == 1 && (bits & 1);
            EXPECT_EQ(at(c * 9 + 8, y), ninth ? 0x0E : 0x01) << c << "," << y;
        }
    }
    // The rest of the screen: spaces in the colour the screen was cleared with.
    EXPECT_EQ(at(719, 399), 0x00);
    // The cursor stands after the text, an underline on scan lines 13 and 14 in the
    // foreground colour of its cell (a blank cell of the cleared screen: light grey).
    std::vector<std::uint8_t> with_cursor = px;
    rasterise_text(text, true, with_cursor.data());
    int changed = 0;
    for (std::size_t i = 0; i < px.size(); ++i) changed += px[i] != with_cursor[i];
    // The cursor stands in the third cell, after the two written characters; its underline covers
    // two scan lines across all 9 columns, 18 indices.
    EXPECT_EQ(changed, 2 * 9);
    EXPECT_EQ(with_cursor[std::size_t(13) * kTextRasterWidth + 2 * 9], 0x07);
    EXPECT_EQ(with_cursor[std::size_t(14) * kTextRasterWidth + 2 * 9 + 8], 0x07);
    // The cursor is on at 0 and 15, off at 16 and on again at 32, so the edges of the blink are
    // checked on both sides.
    EXPECT_TRUE(text_cursor_on(0));
    EXPECT_TRUE(text_cursor_on(15));
    EXPECT_FALSE(text_cursor_on(16));
    EXPECT_TRUE(text_cursor_on(32));
}

TEST(FrameRate, FramesStandAtTheirInstantsOnTheShowClock) {
    const FrameRate vga = vga_frame_rate();
    // The VGA rate is kept as the exact fraction 125875/1796, about 70.086 refreshes per second.
    EXPECT_EQ(vga, (FrameRate{125875, 1796}));
    // Frame n of the display's own rate stands exactly at refresh boundary n.
    EXPECT_EQ(vga.frames_before(0), 0u);
    // frames_before(t) counts frames whose instants lie strictly before t. At t = 1, frame 0 (at
    // 0) counts; at t = kTicksPerRefresh, frame 1 stands on t and does not count, but one tick
    // later it does.
    EXPECT_EQ(vga.frames_before(1), 1u);
    EXPECT_EQ(vga.frames_before(kTicksPerRefresh), 1u);
    EXPECT_EQ(vga.frames_before(kTicksPerRefresh + 1), 2u);
    EXPECT_EQ(vga.frames_before(100 * kTicksPerRefresh), 100u);
    const FrameRate fifty{50, 1};
    EXPECT_EQ(fifty.frames_before(kTicksPerSecond), 50u);
    // At 50 per second, frame 50 stands exactly at one second, so one tick later 51 frames have
    // passed.
    EXPECT_EQ(fifty.frames_before(kTicksPerSecond + 1), 51u);
}

TEST(FrameRate, ParsesRatesAndSeconds) {
    EXPECT_EQ(parse_frame_rate("70.086"), vga_frame_rate());
    EXPECT_EQ(parse_frame_rate("vga"), vga_frame_rate());
    EXPECT_EQ(parse_frame_rate("60"), (FrameRate{60, 1}));
    // A decimal becomes a fraction over a power of ten: 29.97 is 2997/100.
    EXPECT_EQ(parse_frame_rate("29.97"), (FrameRate{2997, 100}));
    EXPECT_EQ(parse_frame_rate("30000/1001"), (FrameRate{30000, 1001}));
    // A fraction is reduced, so 50/2 becomes 25/1.
    EXPECT_EQ(parse_frame_rate("50/2"), (FrameRate{25, 1}));
    // Each of these gives no rate: empty text, zero, a negative, 1001, letters, division by zero,
    // a decimal numerator, exponent form and trailing text.
    for (const char* bad : {"", "0", "-5", "1001", "abc", "1/0", "1.5/2", "6e1", "60fps", "."}) {
        EXPECT_FALSE(parse_frame_rate(bad)) << bad;
    }
    // Seconds become show-clock ticks, so 2.5 gives exactly 5·kTicksPerSecond / 2.
    EXPECT_EQ(parse_seconds("2.5"), 5 * kTicksPerSecond / 2);
    EXPECT_EQ(parse_seconds("0"), 0u);
    EXPECT_EQ(parse_seconds("90"), 90 * kTicksPerSecond);
    // A negative value, a comma as the decimal mark and an eleven-digit number are all refused.
    EXPECT_FALSE(parse_seconds("-1"));
    EXPECT_FALSE(parse_seconds("1,5"));
    EXPECT_FALSE(parse_seconds("99999999999"));
}

}  // namespace
}  // namespace tk
