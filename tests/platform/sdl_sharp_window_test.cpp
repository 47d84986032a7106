// The window backend in this process, on a virtual X server: screenshots of striped pictures
// and of a text screen of block and line characters show whether every source line gets the
// same brightness in the window, in each scaling mode, on the software renderer and the
// default one, at the window's first size and another.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_platform.hpp"
#include "platform/text_raster.hpp"
#include "support/brightness.hpp"
#include "support/temp_dir.hpp"
#include "support/virtual_screen.hpp"

namespace tk {
namespace {

using namespace std::chrono_literals;

// Colour 1 white, every other colour black.
void white_colour_one(Vga& vga) {
    vga.dac.fill(0);
    vga.dac[3] = vga.dac[4] = vga.dac[5] = 63;
}

void show_white(Vga& vga) {
    vga.mode = VideoMode::graphics;
    white_colour_one(vga);
    vga.frame.fill(1);
}

// One-pixel stripes, white first: across the picture (rows) or down it (columns).
void show_stripes(Vga& vga, bool rows) {
    vga.mode = VideoMode::graphics;
    white_colour_one(vga);
    for (std::size_t i = 0; i < kPictureArea; ++i) {
        vga.frame[i] = std::uint8_t(((rows ? i / kScreenWidth : i % kScreenWidth) + 1) % 2);
    }
}

// Text rows holding '█' and '│' (code page 437), each a cell apart.
constexpr int kBlockRow = 5;
constexpr int kLineRow = 9;
TextScreen blocks_and_lines() {
    TextScreen text;
    text.set_attribute(0x0F);
    std::string blocks, lines;
    for (int i = 0; i < 40; ++i) {
        blocks += "\xDB ";
        lines += "\xB3 ";
    }
    for (int row = 0; row + 1 < kTextRows; ++row) {
        if (row == kBlockRow)
            text.write(blocks);  // a whole row: the cursor goes on by itself
        else if (row == kLineRow)
            text.write(lines);
        else
            text.new_line();
    }
    return text;
}

struct Case {
    const char* name;
    int window_width, window_height;  // 0: as the window opens
    ScaleMode mode;
    const char* renderer;  // SDL_RENDER_DRIVER, or the default one
    bool even;             // whether every source line is to get the same brightness
};

class SharpWindow : public ::testing::TestWithParam<Case> {};

// Lets the platform show the display for a while, then takes a screenshot.
std::optional<test::Image> shown(SdlPlatform& platform, test::VirtualScreen& screen,
                                 const std::string& name) {
    for (int i = 0; i < 6; ++i) platform.wait_retrace();
    platform.delay_ms(100);
    return screen.screenshot(name);
}

double spread_of(const test::Image& shot, const test::Area& area, bool rows) {
    const int lines = rows ? int(kScreenHeight) : int(kScreenWidth);
    const std::vector<double> profile =
        rows ? test::row_brightness(shot.view(), area) : test::column_brightness(shot.view(), area);
    return test::spread(test::brightness_per_run(profile, lines, test::alternate_lines(lines, 0)));
}

// The strokes of one text row, each counted over the screen rows of that text row.
double text_spread(const test::Image& shot, const test::Area& area, const TextScreen& text,
                   int row) {
    std::vector<std::uint8_t> raster(std::size_t(kTextRasterWidth) * kTextRasterHeight);
    rasterise_text(text, false, raster.data());
    const int middle = row * kTextCellHeight + kTextCellHeight / 2;
    std::vector<bool> lit(std::size_t(kTextRasterWidth), false);
    for (int x = 0; x < kTextRasterWidth; ++x) {
        lit[std::size_t(x)] = raster[std::size_t(middle) * kTextRasterWidth + std::size_t(x)] != 0;
    }
    // A band inside the text row, clear of the blends at its top and bottom.
    const int top = area.y + (row * kTextCellHeight + 2) * area.h / kTextRasterHeight;
    const int bottom = area.y + ((row + 1) * kTextCellHeight - 2) * area.h / kTextRasterHeight;
    const test::Area band{area.x, top, area.w, bottom - top};
    return test::spread(test::brightness_per_run(test::column_brightness(shot.view(), band),
                                                 kTextRasterWidth, test::lit_runs(lit)));
}

TEST_P(SharpWindow, EverySourceLineGetsTheSameBrightness) {
    const Case& c = GetParam();
    if (!test::virtual_screen_tools_installed()) {
        GTEST_SKIP() << "xvfb-run or ImageMagick's import is not installed";
    }
    test::TempDir work;
    test::VirtualScreen screen(work);
    ASSERT_TRUE(screen.ready()) << "no X server: " << screen.server_errors();
    for (const auto& [name, value] : screen.client_environment())
        setenv(name.c_str(), value->c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (c.renderer != nullptr) {
        setenv("SDL_RENDER_DRIVER", c.renderer, 1);
    } else {
        unsetenv("SDL_RENDER_DRIVER");
    }
    SdlSettings settings;
    settings.fullscreen = false;
    settings.sound = false;
    settings.scale = c.mode;
    SdlPlatform platform(settings);
    if (c.window_width != 0) {
        // Resized as a user would, while it shows.
        SDL_Window* window = nullptr;
        for (Uint32 id = 1; id < 16 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
        SDL_SetWindowSize(window, c.window_width, c.window_height);
    }

    // White all over first: where the picture's area is.
    show_white(platform.vga());
    std::optional<test::Area> area;
    for (int attempt = 0; attempt < 20 && !area; ++attempt) {
        if (std::optional<test::Image> shot =
                shown(platform, screen, std::string(c.name) + "-white")) {
            std::optional<test::Area> lit = test::lit_area(*shot);
            // A new size may take a moment.
            const int w = c.window_width != 0 ? c.window_width : 960;
            const int h = c.window_height != 0 ? c.window_height : 720;
            if (lit && (lit->w == w || lit->h == h)) area = lit;
        }
    }
    ASSERT_TRUE(area) << "the window showed nothing";
    if (c.mode != ScaleMode::integer) {
        EXPECT_LE(std::abs(area->w * 3 - area->h * 4), 4) << area->w << "x" << area->h;
    }

    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "rows" : "columns");
        show_stripes(platform.vga(), rows);
        const std::optional<test::Image> shot =
            shown(platform, screen, std::string(c.name) + (rows ? "-rows" : "-columns"));
        ASSERT_TRUE(shot);
        const double spread = spread_of(*shot, *area, rows);
        // 960 columns are three screen pixels each: even in every mode.
        const bool even = c.even || (!rows && area->w == 960);
        if (even) {
            EXPECT_LT(spread, 0.10);
        } else {
            EXPECT_GT(spread, 0.25);
        }
    }

    Vga& vga = platform.vga();
    vga.mode = VideoMode::text;
    vga.text = blocks_and_lines();
    const std::optional<test::Image> shot = shown(platform, screen, std::string(c.name) + "-text");
    ASSERT_TRUE(shot);
    for (const int row : {kBlockRow, kLineRow}) {
        SCOPED_TRACE(row == kBlockRow ? "blocks" : "lines");
        const double spread = text_spread(*shot, *area, vga.text, row);
        // Nearest neighbour at 960 makes every third column a double one, the same in every
        // cell of nine: it is not checked here.
        if (c.even) {
            EXPECT_LT(spread, 0.10);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SharpWindow,
    ::testing::Values(
        Case{"sharp_960x720_software", 0, 0, ScaleMode::sharp, "software", true},
        Case{"sharp_960x720", 0, 0, ScaleMode::sharp, nullptr, true},
        Case{"sharp_1111x833_software", 1111, 833, ScaleMode::sharp, "software", true},
        Case{"sharp_1111x833", 1111, 833, ScaleMode::sharp, nullptr, true},
        Case{"nearest_960x720_software", 0, 0, ScaleMode::nearest, "software", false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tk
