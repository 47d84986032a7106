// The built program in a real X window on a virtual X server (xvfb-run): screenshots of the
// whole X screen show the picture enlarged to 4:3 in its own colours, and then the last text
// screen, held in the window until the program is told to end.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "diz/description_lines.hpp"
#include "mod_writer.hpp"
#include "pcx_writer.hpp"
#include "platform/cp437.hpp"
#include "platform/text_raster.hpp"
#include "platform/text_screen.hpp"
#include "platform/vga.hpp"
#include "sample_synth.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"
#include "support/virtual_screen.hpp"

namespace tk {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::Image;
using test::VirtualScreen;
using Box = test::Area;

// --- The demo -----------------------------------------------------------------------------

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;
// A line one picture pixel thick, down the top-left quarter and across the top half.
constexpr int kLineColumn = 100;
constexpr int kLineRow = 50;

// 8-bit colours, multiples of 4, so that the 6-bit colour table holds them exactly.
constexpr std::array<std::array<std::uint8_t, 3>, 5> kColours = {{
    {200, 40, 40},    // top left
    {40, 200, 40},    // top right
    {40, 40, 200},    // bottom left
    {220, 200, 40},   // bottom right
    {252, 252, 252},  // the lines
}};

int picture_colour_index(int x, int y) {
    if (x == kLineColumn && y < kPictureHeight / 2) return 4;
    if (y == kLineRow) return 4;
    return (y >= kPictureHeight / 2 ? 2 : 0) + (x >= kPictureWidth / 2 ? 1 : 0);
}

// As the window shows a colour: 6-bit table value widened to 8 bits.
std::uint32_t shown(const std::array<std::uint8_t, 3>& c) {
    return std::uint32_t(dac_to_8bit(c[0] >> 2)) << 16 |
           std::uint32_t(dac_to_8bit(c[1] >> 2)) << 8 | dac_to_8bit(c[2] >> 2);
}

std::uint32_t shown_picture_pixel(int x, int y) {
    return shown(kColours[std::size_t(picture_colour_index(x, y))]);
}

std::vector<std::uint8_t> picture_file() {
    tools::Picture p;
    p.pixels.resize(std::size_t(kPictureWidth) * kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            p.pixels[std::size_t(y) * kPictureWidth + x] =
                std::uint8_t(1 + picture_colour_index(x, y));
        }
    }
    for (std::size_t i = 0; i < kColours.size(); ++i) {
        for (int c = 0; c < 3; ++c) p.colours[(i + 1) * 3 + c] = kColours[i][c];
    }
    return tools::encode_pcx(p);
}

// Two positions: the first lasts 64 rows of 6 ticks at tempo 250 (3.84 s), long enough to
// be caught on screen; the second ends the picture and so the show.
std::vector<std::uint8_t> song_file() {
    tools::ModSong song;
    song.title = "ikkuna";
    song.samples.push_back({"square", tools::square_cycle(32, 40), 32, 0, 0, 32});
    song.orders = {0, 1};
    song.patterns.resize(2);
    for (tools::Pattern& pattern : song.patterns) {
        pattern.at(0, 0).note = tools::note(2, 0);
        pattern.at(0, 0).instrument = 1;
        pattern.at(0, 1).effect = 0xF;
        pattern.at(0, 1).param = 6;
        pattern.at(0, 2).effect = 0xF;
        pattern.at(0, 2).param = 250;
    }
    return tools::encode_mod(song);
}

const std::string kClosingText = cp437::text(
    "Tämä oli ikkunan koe.\r\n"
    "Kuva näkyi, teksti näkyy.\r\n"
    "\r\n"
    "  Näkemiin!\r\n");

void make_demo(const test::TempDir& dir) {
    dir.write("IKKUNA.MOD", song_file());
    // Its name sums to 592: a plain copy, frame after frame.
    dir.write("KUVA.PCX", picture_file());
    std::string diz;
    for (const std::string& line : description_lines("Ikkunan koe")) diz += line + "\r\n";
    dir.write("file_id.diz", diz);
    dir.write("LOPPU.TXT", kClosingText);
}

// --- Checks -------------------------------------------------------------------------------

// Where the window's nearest-neighbour enlargement takes a screen pixel from: the source
// pixel under its centre. A renderer may round a pixel on a source boundary either way.
int source_of(int offset, int area, int source_size) {
    return int((2 * std::int64_t(offset) + 1) * source_size / (2 * std::int64_t(area)));
}

// Screen pixels of `area` that show neither the expected source pixel nor one of its
// neighbours (the boundary rounding), as "x,y" for the failure message.
template <typename Expected>
std::vector<std::string> wrong_pixels(const Image& shot, const Box& area, int source_w,
                                      int source_h, Expected expected) {
    std::vector<std::string> wrong;
    for (int y = 0; y < area.h; ++y) {
        const int sy = source_of(y, area.h, source_h);
        for (int x = 0; x < area.w; ++x) {
            const int sx = source_of(x, area.w, source_w);
            const std::uint32_t pixel = shot.at(area.x + x, area.y + y);
            bool ok = false;
            for (int dy = -1; dy <= 1 && !ok; ++dy) {
                for (int dx = -1; dx <= 1 && !ok; ++dx) {
                    const int nx = sx + dx, ny = sy + dy;
                    if (nx < 0 || ny < 0 || nx >= source_w || ny >= source_h) continue;
                    // A neighbour may stand in only where the screen pixel is at the edge
                    // of its source pixel's span, on that side.
                    if (dx != 0 && source_of(x + dx, area.w, source_w) == sx) continue;
                    if (dy != 0 && source_of(y + dy, area.h, source_h) == sy) continue;
                    ok = expected(nx, ny, pixel);
                }
            }
            if (!ok && wrong.size() < 10) {
                std::ostringstream s;
                s << (area.x + x) << "," << (area.y + y) << " #" << std::hex << pixel;
                wrong.push_back(s.str());
            }
        }
    }
    return wrong;
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += item + " ";
    return out;
}

bool tools_missing() {
    return !test::virtual_screen_tools_installed();
}

TEST(RealWindow, PictureEnlargedTo4By3ThenTheLastTextScreenHeld) {
    if (tools_missing()) GTEST_SKIP() << "xvfb-run or ImageMagick's import is not installed";
    test::TempDir demo;
    make_demo(demo);
    test::TempDir work;
    VirtualScreen screen(work);
    ASSERT_TRUE(screen.ready()) << "no X server: " << screen.server_errors();

    test::EnvironmentChanges env = screen.client_environment();
    env["SDL_VIDEODRIVER"] = "x11";
    env["SDL_AUDIODRIVER"] = "dummy";
    env["TUIKEKONE_NO_HOLD"] = std::nullopt;
    env["TUIKEKONE_FULLSCREEN"] = std::nullopt;
    env["TUIKEKONE_AUDIO"] = std::nullopt;
    env["VUOLASKA.TEXT"] = std::nullopt;
    // The pixel checks below are those of nearest neighbour; sharp scaling has its own test.
    env["TUIKEKONE_SCALE"] = "nearest";
    test::ChildProcess show({TK_SHOW_BINARY}, demo.path(), env);

    // The picture: screenshots until its top-left quarter is seen in the middle of the
    // screen's top-left part of the lit area.
    const std::uint32_t top_left = shown(kColours[0]);
    std::optional<Image> picture_shot;
    std::optional<Box> area;
    const auto picture_deadline = std::chrono::steady_clock::now() + 30s;
    while (!picture_shot && std::chrono::steady_clock::now() < picture_deadline && show.running()) {
        std::optional<Image> shot = screen.screenshot("picture");
        if (!shot) continue;
        std::optional<Box> lit = test::lit_area(*shot);
        if (lit && lit->w >= kPictureWidth &&
            shot->at(lit->x + lit->w / 8, lit->y + lit->h / 8) == top_left) {
            picture_shot = std::move(shot);
            area = lit;
        } else {
            std::this_thread::sleep_for(50ms);
        }
    }
    ASSERT_TRUE(picture_shot) << "the picture was not seen; the program said: " << show.out()
                              << show.err();

    // The window's 4:3 area, enlarged from 320x200: 960x720 in a window of its first size.
    EXPECT_LE(std::abs(area->w * 3 - area->h * 4), 8) << area->w << "x" << area->h;
    EXPECT_EQ(area->w, 960);
    EXPECT_EQ(area->h, 720);
    // Nearest neighbour: every screen pixel is its source pixel's colour, nothing blended.
    EXPECT_EQ(join(wrong_pixels(*picture_shot, *area, kPictureWidth, kPictureHeight,
                                [](int sx, int sy, std::uint32_t pixel) {
                                    return shown_picture_pixel(sx, sy) == pixel;
                                })),
              "");
    // One picture pixel is three screen pixels wide, away from any rounding doubt.
    const int row = area->y + area->h / 4 + area->h / 8;
    int line_width = 0;
    for (int x = area->x; x < area->x + area->w; ++x) {
        line_width += picture_shot->at(x, row) == shown(kColours[4]);
    }
    EXPECT_EQ(line_width, area->w / kPictureWidth);

    // The last text screen: in the terminal as UTF-8 once the show is over, and in the
    // window while it holds.
    TextScreen expected;
    expected.set_text_colour(7);
    expected.write(kClosingText);
    const auto text_deadline = std::chrono::steady_clock::now() + 30s;
    while (show.out().empty() && std::chrono::steady_clock::now() < text_deadline &&
           show.running()) {
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(100ms);  // the rest of the write, when it came in pieces
    EXPECT_EQ(show.out(), expected.to_utf8());
    EXPECT_NE(show.out().find("Tämä oli ikkunan koe."), std::string::npos) << show.out();

    std::vector<std::uint32_t> cursor_on(std::size_t(kTextRasterWidth) * kTextRasterHeight);
    std::vector<std::uint32_t> cursor_off(cursor_on.size());
    rasterise_text(expected, true, cursor_on.data());
    rasterise_text(expected, false, cursor_off.data());
    const auto text_pixel = [&](int sx, int sy, std::uint32_t pixel) {
        const std::size_t i = std::size_t(sy) * kTextRasterWidth + sx;
        return (cursor_on[i] & 0xFFFFFF) == pixel || (cursor_off[i] & 0xFFFFFF) == pixel;
    };
    std::vector<std::string> text_wrong = {"no screenshot"};
    for (int attempt = 0; attempt < 20 && !text_wrong.empty(); ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(100ms);
        if (std::optional<Image> shot = screen.screenshot("text")) {
            text_wrong =
                wrong_pixels(*shot, *area, kTextRasterWidth, kTextRasterHeight, text_pixel);
        }
    }
    EXPECT_EQ(join(text_wrong), "");

    // Held until told otherwise; the show's own exit code stays.
    EXPECT_FALSE(show.wait(300ms)) << "the window did not hold the last screen";
    show.signal(SIGINT);
    EXPECT_EQ(show.wait(20s), 0) << show.err();
    EXPECT_EQ(show.err(), "");
}

}  // namespace
}  // namespace tk
