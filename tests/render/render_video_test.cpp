// The video's pictures: enlarged by ffmpeg from the display's own size, they must match the
// PNG frames, keep their colours through the encoder, and be even at 1440x1080; and the
// render's memory must not grow with the show's length.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "pcx_writer.hpp"
#include "render/render_binary.hpp"
#include "support/child_process.hpp"
#include "support/songs.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Image {
    int width = 0, height = 0;
    std::string rgb;  // packed red, green, blue
    int at(int x, int y, int c) const {
        return static_cast<unsigned char>(
            rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + std::size_t(c)]);
    }
};

// Frame `n` of a video, or a PNG file (n = 0), as ffmpeg decodes it to RGB, colours
// converted as the stream's tags say.
Image decode(const fs::path& file, int width, int height, int n = 0) {
    auto run = test::run_program(
        "/usr/bin/ffmpeg",
        {"-v", "error", "-i", file.string(), "-vf", "select=eq(n\\," + std::to_string(n) + ")",
         "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.size(), std::size_t(width) * std::size_t(height) * 3) << file;
    return {width, height, run.out};
}

// A plain-copy picture (its name selects no effect) of these pixels and colours.
std::vector<std::uint8_t> picture(const std::function<std::uint8_t(int x, int y)>& pixel,
                                  const std::vector<std::array<std::uint8_t, 3>>& colours) {
    tools::Picture p;
    p.pixels.resize(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) p.pixels[std::size_t(y * 320 + x)] = pixel(x, y);
    }
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (std::size_t c = 0; c < 3; ++c) p.colours[i * 3 + c] = colours[i][c];
    }
    return tools::encode_pcx(p);
}

struct Rendered {
    int first_refresh = 0;  // the refresh (and PNG) that first shows the picture
    int last_refresh = 0;   // the last refresh rendered, of the hold
};

// Renders a demo of one plain picture to out/v.mkv (and out/f when `frames`) with `extra`.
Rendered render(const test::TempDir& out, const std::vector<std::uint8_t>& pcx,
                std::vector<std::string> extra, bool frames = false) {
    test::TempDir demo;
    test::write_fast_mod(demo, "SONG.MOD", 2);
    demo.write("MITÄÄN1.PCX", std::string(pcx.begin(), pcx.end()));
    std::vector<std::string> args = {"--video",    (out / "v.mkv").string(),
                                     "--timeline", (out / "t.json").string(),
                                     "--hold",     "0.5"};
    if (frames) args.insert(args.end(), {"--frames", (out / "f").string()});
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(demo.path().string());
    auto run = test::run_render(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const json t = test::read_json(out / "t.json");
    Rendered r;
    if (t["pictures"].size() == 1) r.first_refresh = t["pictures"][0]["start_refresh"].get<int>();
    const double end = t["end_s"].get<double>() + 0.5;
    r.last_refresh = int(std::floor(end * 25175000.0 / 359200.0 + 1e-9)) - 1;
    return r;
}

std::string png_name(int refresh) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", refresh);
    return name;
}

// Lossless and nearest: ffmpeg's enlargement is the PNG frames' own, for a graphics frame
// and for the text screen of the hold (sent at 720x400), at a size of uneven factors. Video
// frame n (at n / 70.086 s) shows refresh n - 1.
TEST(RenderVideo, LosslessNearestFramesAreThePngFrames) {
    test::TempDir out;
    const Rendered r =
        render(out, test::fixture_pcx(9),
               {"--size", "640x480", "--scale", "nearest", "--quality", "lossless"}, true);
    ASSERT_GT(r.first_refresh, 0);
    for (int refresh : {r.first_refresh, r.first_refresh + 5, r.last_refresh}) {
        SCOPED_TRACE(refresh);
        const Image video = decode(out / "v.mkv", 640, 480, refresh + 1);
        const Image png = decode(out / "f" / png_name(refresh), 640, 480);
        EXPECT_TRUE(video.rgb == png.rgb);
    }
    // The last one is the text screen, not the picture.
    EXPECT_NE(decode(out / "f" / png_name(r.last_refresh), 640, 480).rgb,
              decode(out / "f" / png_name(r.first_refresh), 640, 480).rgb);
}

// Eight bands of strong colours: the default video (4:2:0, lossy) decodes to the palette's
// colours within a few levels in the middle of each band. An untagged or wrongly tagged
// stream is decoded with another matrix and misses saturated colours by 10 and more.
TEST(RenderVideo, ColoursAreTaggedAndComeBackAsThePalettes) {
    const std::vector<std::array<std::uint8_t, 3>> colours = {
        {252, 0, 0},   {0, 252, 0},   {0, 0, 252},     {252, 252, 0},
        {0, 252, 252}, {252, 0, 252}, {252, 252, 252}, {128, 64, 32}};
    test::TempDir out;
    const Rendered r =
        render(out, picture([](int x, int) { return std::uint8_t(x / 40); }, colours),
               {"--size", "640x480"});
    auto probe = test::run_program(
        "/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries",
                             "stream=color_space,color_range,color_primaries,color_transfer", "-of",
                             "csv=p=0", (out / "v.mkv").string()});
    EXPECT_EQ(probe.out, "tv,bt709,bt709,bt709\n");
    const Image frame = decode(out / "v.mkv", 640, 480, r.first_refresh + 3);
    for (int band = 0; band < 8; ++band) {
        for (int c = 0; c < 3; ++c) {
            // 6-bit colour-table values, as the show sets them, to 8 bits.
            const int want =
                (((colours[std::size_t(band)][std::size_t(c)] >> 2) & 63) * 255 + 31) / 63;
            EXPECT_NEAR(frame.at(band * 80 + 40, 240, c), want, 3)
                << "band " << band << " channel " << c;
        }
    }
}

// The video's sound, made in a run of the show before its pictures, is the WAV's sound (FLAC
// is lossless), then silence for the hold: the two runs are the same show.
TEST(RenderVideo, SoundIsTheWavsThenSilenceForTheHold) {
    test::TempDir out;
    const fs::path wav = out / "a.wav";
    render(out, test::fixture_pcx(9), {"--size", "64x48", "--audio", wav.string()});
    auto decoded = test::run_program(
        "/usr/bin/ffmpeg", {"-v", "error", "-i", (out / "v.mkv").string(), "-map", "0:a", "-f",
                            "s16le", "-ac", "2", "-ar", "44100", "-"});
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
    const std::string music = test::read_file(wav).substr(44);  // after the header
    ASSERT_GT(music.size(), 44100u);
    ASSERT_GE(decoded.out.size(), music.size());
    EXPECT_TRUE(decoded.out.compare(0, music.size(), music) == 0);
    const std::string hold = decoded.out.substr(music.size());
    EXPECT_NEAR(double(hold.size()) / 4 / 44100, 0.5, 0.02);
    EXPECT_EQ(hold.find_first_not_of('\0'), std::string::npos);
}

// The brightness of each white source line, every output line of the picture (`first` and
// `count` lines along the axis) counted towards the white source line nearest to it; the
// largest over the smallest, minus 1.
double unevenness(const Image& frame, bool rows, int first, int count) {
    const int lines = rows ? 200 : 320;
    const int across = rows ? frame.width : frame.height;
    std::vector<double> light(std::size_t(lines), 0.0);
    for (int i = 0; i < count; ++i) {
        const double centre = (i + 0.5) * lines / count - 0.5;
        int white = int(std::lround(centre));
        if (white % 2 == 1) white += centre > white ? 1 : -1;  // white lines are the even ones
        white = std::clamp(white, 0, lines - 2);
        for (int j = 0; j < across; j += 7) {
            light[std::size_t(white)] +=
                rows ? frame.at(j, first + i, 1) : frame.at(first + i, j, 1);
        }
    }
    double lo = 1e300, hi = 0;
    for (int w = 0; w < lines; w += 2) {
        lo = std::min(lo, light[std::size_t(w)]);
        hi = std::max(hi, light[std::size_t(w)]);
    }
    return hi / lo - 1;
}

struct EvenCase {
    const char* mode;
    bool rows;         // alternating rows, else columns
    int first, count;  // where the picture is along that axis
    double at_most, at_least;
};

class RenderVideoScaling : public ::testing::TestWithParam<EvenCase> {};

TEST_P(RenderVideoScaling, EveryWhiteLineIsEquallyBrightAt1440x1080InVideoAndFrames) {
    const EvenCase& c = GetParam();
    const bool rows = c.rows;
    test::TempDir out;
    const Rendered r =
        render(out,
               picture([rows](int x, int y) { return std::uint8_t((rows ? y : x) % 2 == 0); },
                       {{0, 0, 0}, {252, 252, 252}}),
               {"--scale", c.mode, "--quality", "lossless"}, true);
    // The video's frame and the PNG frame of the same refresh.
    for (const Image& frame : {decode(out / "v.mkv", 1440, 1080, r.first_refresh + 3),
                               decode(out / "f" / png_name(r.first_refresh + 2), 1440, 1080)}) {
        const double uneven = unevenness(frame, rows, c.first, c.count);
        RecordProperty("unevenness", std::to_string(uneven));
        EXPECT_LE(uneven, c.at_most);
        EXPECT_GE(uneven, c.at_least);
    }
}

// Integer: 4 x 5 times, 1280x1000 centred. Nearest shows the fault the others avoid: 5 or 6
// rows a source row. (Its columns, 4.5 a source column, come out as 5 white and 4 black
// every time: alternating lines cannot show it.)
INSTANTIATE_TEST_SUITE_P(Modes, RenderVideoScaling,
                         ::testing::Values(EvenCase{"sharp", true, 0, 1080, 0.10, 0.0},
                                           EvenCase{"sharp", false, 0, 1440, 0.10, 0.0},
                                           EvenCase{"integer", true, 40, 1000, 0.001, 0.0},
                                           EvenCase{"integer", false, 80, 1280, 0.001, 0.0},
                                           EvenCase{"nearest", true, 0, 1080, 1.0, 0.15}),
                         [](const auto& info) {
                             return std::string(info.param.mode) +
                                    (info.param.rows ? "Rows" : "Columns");
                         });

// The peak resident memory of a running process so far, in kB, from /proc.
long peak_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// The largest peak seen while a render of `seconds` of show runs (ffmpeg not counted).
long render_peak_kb(const char* seconds) {
    test::TempDir demo, out;
    test::write_fast_mod(demo, "SONG.MOD", 1);  // never moves on: the show lasts until stopped
    demo.write("MITÄÄN1.PCX", test::fixture_pcx(3));
    test::ChildProcess render({TK_RENDER_BINARY, "--no-progress", "--seconds", seconds, "--video",
                               (out / "v.mkv").string(), "--size", "640x480", demo.path().string()},
                              demo.path(), {});
    long peak = 0;
    while (render.running()) {
        peak = std::max(peak, peak_kb(render.pid()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(render.wait(std::chrono::minutes(10)), 0) << render.err();
    return peak;
}

TEST(RenderVideo, MemoryDoesNotGrowWithTheShowsLength) {
    const long short_show = render_peak_kb("10");
    const long long_show = render_peak_kb("60");
    RecordProperty("peak_kB_10s", std::to_string(short_show));
    RecordProperty("peak_kB_60s", std::to_string(long_show));
    EXPECT_GT(short_show, 0);
    EXPECT_LT(long_show - short_show, 4 * 1024) << short_show << " kB vs " << long_show << " kB";
    EXPECT_LT(long_show, 100 * 1024);
}

}  // namespace
}  // namespace tk
