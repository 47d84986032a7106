#include "export/frame_scaler.hpp"

#include <gtest/gtest.h>

#include "export/frame_rate.hpp"
#include "platform/text_raster.hpp"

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
    for (const Case& c : cases) EXPECT_EQ(display_area(c.w, c.h), c.area) << c.w << "x" << c.h;
}

Vga graphics_test_card() {
    Vga vga;
    vga.mode = VideoMode::graphics;
    for (std::size_t i = 0; i < kPictureArea; ++i) vga.frame[i] = std::uint8_t(i % 320 + i / 320);
    for (std::size_t i = 0; i < vga.dac.size(); ++i)
        vga.dac[i] = std::uint8_t(i * 5);  // high bits ignored
    return vga;
}

std::array<std::uint8_t, 3> expected_colour(const Vga& vga, int x, int y) {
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
                wrong += pixel(scaler, x, y) != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FrameScaler, TellsWhetherTheDisplayChangedSinceTheLastDraw) {
    Vga vga = graphics_test_card();
    FrameScaler scaler(320, 200);
    EXPECT_TRUE(scaler.draw(vga, false));
    EXPECT_FALSE(scaler.draw(vga, true));  // the cursor is a text-mode thing
    vga.dac[3 * 7 + 1] ^= 1;
    EXPECT_TRUE(scaler.draw(vga, false));
    vga.frame[63999] ^= 1;
    EXPECT_TRUE(scaler.draw(vga, false));
    vga.frame[64000] ^= 1;  // beyond the picture area: not shown
    EXPECT_FALSE(scaler.draw(vga, false));
    vga.mode = VideoMode::text;
    EXPECT_TRUE(scaler.draw(vga, false));
    EXPECT_FALSE(scaler.draw(vga, false));
    EXPECT_TRUE(scaler.draw(vga, true));
    vga.text.write("x");
    EXPECT_TRUE(scaler.draw(vga, true));
}

TEST(TextRaster, GlyphsInTheirColoursWithTheNinthColumnForLineGraphics) {
    TextScreen text;
    text.set_attribute(0x1E);  // yellow on blue
    text.write("A\xC4");       // a letter and a horizontal line
    std::vector<std::uint8_t> px(std::size_t(kTextRasterWidth) * kTextRasterHeight);
    rasterise_text(text, false, px.data());
    auto at = [&](int x, int y) { return px[std::size_t(y) * kTextRasterWidth + std::size_t(x)]; };
    for (int y = 0; y < 16; ++y) {
        for (int c = 0; c < 2; ++c) {
            const std::uint8_t bits = kVgaFont8x16[(c == 0 ? 'A' : 0xC4) * 16 + y];
            for (int x = 0; x < 8; ++x) {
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
    EXPECT_EQ(changed, 2 * 9);
    EXPECT_EQ(with_cursor[std::size_t(13) * kTextRasterWidth + 2 * 9], 0x07);
    EXPECT_EQ(with_cursor[std::size_t(14) * kTextRasterWidth + 2 * 9 + 8], 0x07);
    EXPECT_TRUE(text_cursor_on(0));
    EXPECT_TRUE(text_cursor_on(15));
    EXPECT_FALSE(text_cursor_on(16));
    EXPECT_TRUE(text_cursor_on(32));
}

TEST(FrameRate, FramesStandAtTheirInstantsOnTheShowClock) {
    const FrameRate vga = vga_frame_rate();
    EXPECT_EQ(vga, (FrameRate{125875, 1796}));
    // Frame n of the display's own rate stands exactly at refresh boundary n.
    EXPECT_EQ(vga.frames_before(0), 0u);
    EXPECT_EQ(vga.frames_before(1), 1u);
    EXPECT_EQ(vga.frames_before(kTicksPerRefresh), 1u);
    EXPECT_EQ(vga.frames_before(kTicksPerRefresh + 1), 2u);
    EXPECT_EQ(vga.frames_before(100 * kTicksPerRefresh), 100u);
    const FrameRate fifty{50, 1};
    EXPECT_EQ(fifty.frames_before(kTicksPerSecond), 50u);
    EXPECT_EQ(fifty.frames_before(kTicksPerSecond + 1), 51u);
}

TEST(FrameRate, ParsesRatesAndSeconds) {
    EXPECT_EQ(parse_frame_rate("70.086"), vga_frame_rate());
    EXPECT_EQ(parse_frame_rate("vga"), vga_frame_rate());
    EXPECT_EQ(parse_frame_rate("60"), (FrameRate{60, 1}));
    EXPECT_EQ(parse_frame_rate("29.97"), (FrameRate{2997, 100}));
    EXPECT_EQ(parse_frame_rate("30000/1001"), (FrameRate{30000, 1001}));
    EXPECT_EQ(parse_frame_rate("50/2"), (FrameRate{25, 1}));
    for (const char* bad : {"", "0", "-5", "1001", "abc", "1/0", "1.5/2", "6e1", "60fps", "."}) {
        EXPECT_FALSE(parse_frame_rate(bad)) << bad;
    }
    EXPECT_EQ(parse_seconds("2.5"), 5 * kTicksPerSecond / 2);
    EXPECT_EQ(parse_seconds("0"), 0u);
    EXPECT_EQ(parse_seconds("90"), 90 * kTicksPerSecond);
    EXPECT_FALSE(parse_seconds("-1"));
    EXPECT_FALSE(parse_seconds("1,5"));
    EXPECT_FALSE(parse_seconds("99999999999"));
}

}  // namespace
}  // namespace tk
