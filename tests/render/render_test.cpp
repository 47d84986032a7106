// Whole renders of small fixture demos by the built tuikekone-render.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <libopenmpt/libopenmpt.hpp>
#include <map>

#include "export/frame_scaler.hpp"
#include "music/module_loader.hpp"
#include "platform/clock.hpp"
#include "platform/cp437.hpp"
#include "platform/version.hpp"
#include "platform/vga.hpp"
#include "render/render_binary.hpp"
#include "s3m_writer.hpp"
#include "support/show_run.hpp"
#include "support/songs.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Seconds per display refresh, taken from the tick counts: about 0.014268 s, since the tests
// expect 70.086 refreshes a second.
constexpr double kRefreshSeconds = double(kTicksPerRefresh) / double(kTicksPerSecond);

// The show times at which the module, played from the start, reaches its order-list
// entries: rendered a frame at a time, as heard.
std::vector<double> order_start_seconds(const fs::path& module_file) {
    // The module is played at 44100 Hz, one stereo frame at a time. The loop stops once every
    // order has a start, or after 600 s of audio.
    const std::string bytes = test::read_file(module_file);
    openmpt::module module(bytes.data(), bytes.size());
    // Order 0 starts at time 0.
    std::vector<double> starts = {0.0};
    std::int16_t frame[2];
    const int orders = module.get_num_orders();
    for (std::uint64_t n = 0; int(starts.size()) < orders && n < 44100u * 600; ++n) {
        // The check runs before the frame is read, so the time recorded is that of the first frame
        // rendered in the new order: n = 11025 gives 0.25 s.
        if (module.get_current_order() == int(starts.size())) starts.push_back(double(n) / 44100);
        module.read_interleaved_stereo(44100, 1, frame);
    }
    return starts;
}

// The first refresh boundary k (at k / 70.086 s) at or after show time `seconds`.
std::uint64_t boundary_at_or_after(double seconds) {
    // The 1e-9 keeps a time that lands on a boundary from rounding up past it. For example, 1.0 s
    // / 0.014268 = 70.09 gives 71, and exactly 2 refreshes' worth still gives 2.
    return static_cast<std::uint64_t>(std::ceil(seconds / kRefreshSeconds - 1e-9));
}

struct Effect {
    // These match the timeline's effect_kind and effect_param fields.
    int kind, param;
};

// Names in UTF-8 as written to disk, and the effect each one selects.
const std::map<std::string, Effect> kEffectsByName = {
    {"MITÄÄN1.PCX", {0, 0}}, {"PLASMA01.PCX", {1, 3}}, {"PYÖRII.PCX", {4, 4}},
    {"VILKKU.PCX", {2, 6}},  {"LIUKUU.PCX", {3, 6}},
};

// Effects that draw one frame per refresh: after them the show sees a new song position at
// the first refresh that hears it.
bool paced_by_refresh(int kind) {
    return kind == 0 || kind == 1 || kind == 4;
}

// The demo's PCX names in listing order, converted from CP437 to UTF-8 so they compare with the
// timeline's file fields.
std::vector<std::string> listing_utf8(const fs::path& dir) {
    std::vector<std::string> names;
    for (const std::string& n : test::pcx_names_in_listing_order(dir)) {
        names.push_back(cp437::to_utf8(n));
    }
    return names;
}

TEST(Render, TimelinePicturesStartWithTheSongsOrderChanges) {
    test::TempDir demo, out;
    const fs::path song = test::write_fast_mod(demo, "SONG.MOD", 6);
    // Each picture gets a distinct fixture seed, 1 to 5, in the map's order.
    std::uint8_t seed = 1;
    for (const auto& [name, effect] : kEffectsByName) demo.write(name, test::fixture_pcx(seed++));
    const std::vector<double> order_starts = order_start_seconds(song);

    auto run = test::run_render({"--timeline", (out / "t.json").string(), demo.path().string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const json t = test::read_json(out / "t.json");

    EXPECT_NEAR(t["refresh_hz"].get<double>(), 70.086, 0.001);
    EXPECT_EQ(t["exit_code"], 0);
    EXPECT_EQ(t["text_screen"], json::array({"made with TUIKEKONE 1.72 by VIRNA/ORV"}));
    const std::vector<std::string> names = listing_utf8(demo.path());
    const json& pictures = t["pictures"];
    ASSERT_EQ(pictures.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const json& p = pictures[i];
        const Effect effect = kEffectsByName.at(names[i]);
        EXPECT_EQ(p["file"], names[i]);
        EXPECT_EQ(p["effect_kind"], effect.kind);
        EXPECT_EQ(p["effect_param"], effect.param);
        // Picture i starts at song position i.
        EXPECT_EQ(p["start_position"], i);
        EXPECT_GE(p["frames"].get<int>(), 1);
        // After a frame the show sees the new position at the first refresh at or after the
        // order change; it loads the picture, puts blackout and colours between two
        // retraces, and (unless the effect waits first) copies the first frame at the third:
        // the refresh after that shows it.
        const std::uint64_t seen = boundary_at_or_after(order_starts.at(i));
        const std::uint64_t start = p["start_refresh"];
        if (paced_by_refresh(effect.kind) &&
            (i == 0 || paced_by_refresh(pictures[i - 1]["effect_kind"]))) {
            // Worked example: an order change at 1.0 s is seen at boundary 71, so the first frame
            // is copied at refresh 74.
            EXPECT_EQ(start, seen + 3);
        } else {
            // When this effect or the one before it is not paced by refresh, the start can only
            // come later.
            EXPECT_GE(start, seen + 3);
        }
        // The picture is shown from the end of start_refresh: refresh 74 gives 75 * 0.014268,
        // about 1.070 s.
        EXPECT_NEAR(p["start_s"].get<double>(), double(start + 1) * kRefreshSeconds, 1e-6);
        if (i + 1 < names.size()) {
            // Consecutive pictures never overlap on the display.
            EXPECT_LE(p["end_s"].get<double>(), pictures[i + 1]["start_s"].get<double>());
            if (paced_by_refresh(effect.kind)) {
                // Its last frame, drawn after the refresh that saw the change, is shown by
                // the next; the one after that shows the blackout.
                const std::uint64_t next_seen = boundary_at_or_after(order_starts.at(i + 1));
                EXPECT_NEAR(p["end_s"].get<double>(), double(next_seen + 2) * kRefreshSeconds,
                            1e-6);
                // One frame per refresh from the first to the one that saw the change.
                EXPECT_EQ(p["frames"], next_seen - start + 1);
            }
        }
    }
}

TEST(Render, APictureOfOneFrameEndsAfterItStarts) {
    test::TempDir demo, out;
    // The first position lasts one row of 10 ms: it is over before the first picture's first
    // frame is on the display, which then stays for one refresh. The next lasts 64 rows.
    tools::S3mSong song;
    // Speed 1 at tempo 250 makes a row one tick of 2.5 / 250 s, the 10 ms the comment above names.
    song.speed = 1;
    song.tempo = 250;
    song.samples.push_back({"tone", std::vector<std::int8_t>(32, 40), 32});
    song.orders = {0, 1};
    song.patterns.resize(2);
    // The C command breaks out of pattern 0 after its first row, so order 0 lasts one row.
    song.patterns[0].at(0, 0) = {tools::kNoNote, 0, 'C', 0};
    // Pattern 1 plays a note on instrument 1, so the song has sound after the break.
    song.patterns[1].at(0, 0) = {tools::note(4, 0), 1, 0, 0};
    demo.write("SONG.S3M", tools::encode_s3m(song));
    demo.write("MITÄÄN1.PCX", test::fixture_pcx(1));
    demo.write("MITÄÄN2.PCX", test::fixture_pcx(2));

    auto run = test::run_render({"--timeline", (out / "t.json").string(), demo.path().string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json t = test::read_json(out / "t.json");
    const json& pictures = t["pictures"];
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]["frames"], 1);
    EXPECT_GT(pictures[1]["frames"], 1);
    for (const json& p : pictures) {
        SCOPED_TRACE(p.dump());
        // On the display from the refresh that shows its first frame up to the first one
        // that no longer shows it: one refresh a frame for a plain copy.
        const double start = p["start_s"], end = p["end_s"];
        // For one frame, end minus start is one refresh, about 0.014268 s.
        EXPECT_NEAR(end - start, p["frames"].get<double>() * kRefreshSeconds, 1e-6);
    }
    EXPECT_LE(pictures[0]["end_s"].get<double>(), pictures[1]["start_s"].get<double>());
    EXPECT_LE(pictures[1]["end_s"].get<double>(), t["end_s"].get<double>());
}

// The render's files, to compare two renders byte for byte.
std::map<std::string, std::string> files_under(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) {
            // Files are keyed by their path relative to dir, so outputs in differently named
            // directories compare equal; directories themselves are not entries.
            files[e.path().lexically_relative(dir).string()] = test::read_file(e.path());
        }
    }
    return files;
}

TEST(Render, TwoRendersGiveTheSameBytesAndLeaveTheDemoAlone) {
    test::TempDir demo;
    test::write_fast_mod(demo, "SONG.MOD", 3);
    demo.write("PLASMA01.PCX", test::fixture_pcx(1));
    demo.write("PYÖRII.PCX", test::fixture_pcx(2));
    demo.write("LIUKUU.PCX", test::fixture_pcx(3));
    // CP437 bytes with CRLF line ends; the timeline is expected to hold its lines without the CR
    // and converted to UTF-8.
    demo.write("LOPPU.TXT", "kiitos\r\n\xC9\xCD\xBB\r\n");
    // Taken before both renders and compared after them, to show the demo directory is untouched.
    const test::DirectorySnapshot before = test::directory_snapshot(demo.path());

    std::vector<std::map<std::string, std::string>> renders;
    for (int r = 0; r < 2; ++r) {
        test::TempDir out;
        auto run =
            test::run_render({"--timeline", (out / "t.json").string(), "--audio",
                              (out / "a.wav").string(), "--frames", (out / "frames").string(),
                              "--size", "160x120", "--hold", "0.5", demo.path().string()});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        renders.push_back(files_under(out.path()));
    }
    EXPECT_EQ(test::directory_snapshot(demo.path()), before);
    ASSERT_EQ(renders[0].size(), renders[1].size());
    // More than 100 files: with the timeline and the WAV, that leaves at least 99 PNG frames.
    EXPECT_GT(renders[0].size(), 100u);  // the timeline, the WAV and the frames
    for (const auto& [name, bytes] : renders[0]) {
        ASSERT_TRUE(renders[1].count(name)) << name;
        // Compared with == rather than EXPECT_EQ, so a mismatch prints only the file's name and
        // not its bytes.
        EXPECT_TRUE(renders[1].at(name) == bytes) << name << " differs";
    }
    const json t = json::parse(renders[0].at("t.json"));
    EXPECT_EQ(t["text_screen"], json::array({"kiitos", "╔═╗"}));
}

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

Wav read_wav(const fs::path& path) {
    const std::string bytes = test::read_file(path);
    Wav w;
    // Too short, no RIFF tag, or no data chunk at offset 36 gives a Wav with all zeros and no
    // samples.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0)
        return w;
    auto u16 = [&](std::size_t at) {
        // Little-endian: the byte at `at` is the low one.
        return int(std::uint8_t(bytes[at])) | int(std::uint8_t(bytes[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16;
    };
    // Fixed offsets in the 44-byte header: channels at 22, sample rate at 24, bits per sample at
    // 34 and data size at 40.
    w.channels = u16(22);
    w.rate = int(u32(24));
    w.bits = u16(34);
    const std::uint32_t size = u32(40);
    // A data size that does not match the bytes after the header leaves samples empty.
    if (size != bytes.size() - 44) return w;
    w.samples.resize(size / 2);
    std::memcpy(w.samples.data(), bytes.data() + 44, size);
    return w;
}

TEST(Render, SecondsStopsASongWhosePositionNeverMoves) {
    test::TempDir demo, out;
    test::write_fast_mod(demo, "SONG.MOD", 1);
    demo.write("MITÄÄN1.PCX", test::fixture_pcx(1));
    demo.write("MITÄÄN2.PCX", test::fixture_pcx(2));
    auto run = test::run_render({"--seconds", "2.5", "--timeline", (out / "t.json").string(),
                                 "--audio", (out / "a.wav").string(), "--frames",
                                 (out / "f").string(), "--size", "320x200", demo.path().string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json t = test::read_json(out / "t.json");
    // A render stopped by --seconds records no exit code, and the JSON holds null.
    EXPECT_TRUE(t["exit_code"].is_null());
    EXPECT_DOUBLE_EQ(t["end_s"].get<double>(), 2.5);
    ASSERT_EQ(t["pictures"].size(), 1u);
    EXPECT_EQ(t["pictures"][0]["start_position"], 0);
    EXPECT_DOUBLE_EQ(t["pictures"][0]["end_s"].get<double>(), 2.5);
    // Every refresh up to 2.5 s, no more: 2.5 s * 70.086 Hz = 175.2.
    const Wav wav = read_wav(out / "a.wav");
    // 2.5 s at 44100 Hz is 110250 sample frames of two samples each.
    EXPECT_EQ(wav.samples.size(), 2u * 110250u);
    std::size_t pngs = 0;
    for (const auto& e : fs::directory_iterator(out / "f")) pngs += e.path().extension() == ".png";
    // Frames are numbered from 000000, so the 175th is 000174.
    EXPECT_EQ(pngs, 175u);
    EXPECT_TRUE(fs::exists(out / "f" / "000174.png"));
}

struct Rgb {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

Rgb read_png(const fs::path& path) {
    // libpng's simplified API. Asking for PNG_FORMAT_RGB converts whatever is stored into 3 bytes
    // a pixel.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgb rgb;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
    image.format = PNG_FORMAT_RGB;
    rgb.pixels.resize(PNG_IMAGE_SIZE(image));
    // A failed read returns width and height 0.
    if (!png_image_finish_read(&image, nullptr, rgb.pixels.data(), 0, nullptr)) return {};
    rgb.width = int(image.width);
    rgb.height = int(image.height);
    return rgb;
}

struct PngCase {
    const char* size;
    int width, height;
    ImageRect area;  // where the picture is, the rest black
};

class RenderPng : public ::testing::TestWithParam<PngCase> {};

TEST_P(RenderPng, APlainCopyFrameIsThePictureThroughItsColours) {
    test::TempDir demo, out;
    test::write_fast_mod(demo, "SONG.MOD", 2);
    // A lower-case name: the timeline reports it upper-cased.
    demo.write("mitään.pcx", test::fixture_pcx(9));
    auto run = test::run_render({"--timeline", (out / "t.json").string(), "--frames",
                                 (out / "f").string(), "--size", GetParam().size, "--scale",
                                 "nearest", "--hold", "0", demo.path().string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json t = test::read_json(out / "t.json");
    ASSERT_EQ(t["pictures"].size(), 1u);
    EXPECT_EQ(t["pictures"][0]["file"], "MITÄÄN.PCX");
    EXPECT_EQ(t["pictures"][0]["effect_kind"], 0);
    char name[16];
    // Frame files are named by refresh number in six digits, so the picture's first frame is the
    // file of its start_refresh.
    std::snprintf(name, sizeof name, "%06d.png", t["pictures"][0]["start_refresh"].get<int>());
    const Rgb frame = read_png(out / "f" / name);
    ASSERT_EQ(frame.width, GetParam().width);
    ASSERT_EQ(frame.height, GetParam().height);
    const auto pixels = test::fixture_pixels(9);
    const auto colours = test::fixture_colours(9);
    // For 480x240 the area is 320x240 at x 80: a 4:3 picture at full height, centred in (480 -
    // 320) / 2.
    const ImageRect a = GetParam().area;
    int wrong = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            std::array<std::uint8_t, 3> want{};
            if (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h) {
                // The picture's pixel under the centre of the image's pixel.
                const std::size_t px = std::size_t((2 * (x - a.x) + 1) * 320 / (2 * a.w));
                const std::size_t py = std::size_t((2 * (y - a.y) + 1) * 200 / (2 * a.h));
                for (std::size_t c = 0; c < 3; ++c) {
                    // Palette bytes are shifted right by 2 into the DAC's 6-bit range and then
                    // passed through dac_to_8bit.
                    want[c] = dac_to_8bit(colours[pixels[py * 320 + px] * 3u + c] >> 2);
                }
            }
            const std::size_t at = (std::size_t(y) * std::size_t(frame.width) + std::size_t(x)) * 3;
            // Counts wrong channel values instead of failing on each pixel, so a mismatch gives
            // one message.
            for (std::size_t c = 0; c < 3; ++c) wrong += frame.pixels[at + c] != want[c];
        }
    }
    EXPECT_EQ(wrong, 0);
    // The refresh before it still shows the cleared screen.
    std::snprintf(name, sizeof name, "%06d.png", t["pictures"][0]["start_refresh"].get<int>() - 1);
    const Rgb before = read_png(out / "f" / name);
    ASSERT_EQ(before.pixels.size(), frame.pixels.size());
    EXPECT_NE(before.pixels, frame.pixels);
}

// The frame memory as it is, a whole multiple, and a size that letterboxes the 4:3 picture.
INSTANTIATE_TEST_SUITE_P(Sizes, RenderPng,
                         ::testing::Values(PngCase{"320x200", 320, 200, {0, 0, 320, 200}},
                                           PngCase{"960x600", 960, 600, {0, 0, 960, 600}},
                                           PngCase{"480x240", 480, 240, {80, 0, 320, 240}}),
                         [](const auto& info) { return std::string(info.param.size); });

TEST(Render, TheWavHoldsTheMusicForTheWholeShow) {
    test::TempDir demo, out;
    test::write_fast_mod(demo, "SONG.MOD", 3);
    demo.write("MITÄÄN1.PCX", test::fixture_pcx(1));
    demo.write("PLASMA01.PCX", test::fixture_pcx(2));
    auto run = test::run_render({"--timeline", (out / "t.json").string(), "--audio",
                                 (out / "a.wav").string(), demo.path().string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json t = test::read_json(out / "t.json");
    const Wav wav = read_wav(out / "a.wav");
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.bits, 16);
    const double show_s = t["end_s"];
    EXPECT_GT(show_s, 1.28);
    // The WAV lasts as long as the show, to within one sample frame.
    EXPECT_NEAR(double(wav.samples.size() / 2) / 44100.0, show_s, 1.0 / 44100 + 1e-6);
    int loud = 0;
    // Counts samples above 1000 in magnitude, so near-silence fails the check.
    for (std::int16_t s : wav.samples) loud += std::abs(s) > 1000;
    EXPECT_GT(loud, 1000);
}

struct VideoCase {
    const char* file;
    std::vector<std::string> extra;
    const char* video_codec;
    const char* audio_codec;
    double fps;
};

class RenderVideo : public ::testing::TestWithParam<VideoCase> {};

TEST_P(RenderVideo, HasPictureAndSoundAtTheRateAndLengthOfTheShow) {
    test::TempDir demo, out;
    test::write_fast_mod(demo, "SONG.MOD", 2);
    demo.write("PYÖRII.PCX", test::fixture_pcx(1));
    const fs::path video = out / GetParam().file;
    std::vector<std::string> args = {
        "--video", video.string(), "--timeline", (out / "t.json").string(),
        "--size",  "320x240",      "--hold",     "0.5"};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    args.push_back(demo.path().string());
    auto run = test::run_render(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The video is expected to run 0.5 s past the show, the length given to --hold.
    const double length = test::read_json(out / "t.json")["end_s"].get<double>() + 0.5;

    auto probe = test::run_program(
        "/usr/bin/ffprobe",
        {"-v", "error", "-show_entries",
         "stream=codec_type,codec_name,width,height,avg_frame_rate:format=duration", "-of", "json",
         video.string()});
    ASSERT_EQ(probe.exit_code, 0) << probe.err;
    const json info = json::parse(probe.out);
    std::map<std::string, json> streams;
    // Streams are keyed by codec_type, so two streams of one type would leave a single entry and
    // fail the size check.
    for (const json& s : info["streams"]) streams[s["codec_type"]] = s;
    ASSERT_EQ(streams.size(), 2u) << probe.out;
    EXPECT_EQ(streams["video"]["codec_name"], GetParam().video_codec);
    EXPECT_EQ(streams["video"]["width"], 320);
    EXPECT_EQ(streams["video"]["height"], 240);
    EXPECT_EQ(streams["audio"]["codec_name"], GetParam().audio_codec);
    const std::string rate = streams["video"]["avg_frame_rate"];
    // avg_frame_rate comes as a fraction "num/den", split at the slash.
    const double num = std::stod(rate.substr(0, rate.find('/')));
    const double den = std::stod(rate.substr(rate.find('/') + 1));
    EXPECT_NEAR(num / den, GetParam().fps, 0.05) << rate;
    EXPECT_NEAR(std::stod(info["format"]["duration"].get<std::string>()), length, 0.05);
}

// Without --fps the video runs at the refresh rate, about 70.086; the mkv case sets 50. The mp4
// carries AAC sound and the mkv FLAC.
INSTANTIATE_TEST_SUITE_P(
    Containers, RenderVideo,
    ::testing::Values(VideoCase{"show.mp4", {}, "h264", "aac", 70.086},
                      VideoCase{"show.mkv", {"--fps", "50"}, "h264", "flac", 50.0}),
    [](const auto& info) { return std::string(fs::path(info.param.file).extension()).substr(1); });

TEST(Render, AnInterruptedRenderLeavesNothingBehind) {
    test::TempDir demo, out;
    test::write_fast_mod(demo, "SONG.MOD", 1);  // never moves on: the show runs until stopped
    demo.write("MITÄÄN1.PCX", test::fixture_pcx(1));
    demo.write("PLASMA01.PCX", test::fixture_pcx(2));
    std::vector<std::string> args = {
        TK_RENDER_BINARY,    "--no-progress",           "--seconds", "3600",
        "--timeline",        (out / "t.json").string(), "--audio",   (out / "a.wav").string(),
        "--frames",          (out / "f").string(),      "--size",    "320x200",
        demo.path().string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // In the child, standard error goes to /dev/null so the render's messages stay out of the
        // test's output.
        const int null_fd = ::open("/dev/null", O_WRONLY);
        ::dup2(null_fd, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Until it has written some frames.
    for (int i = 0; i < 500 && !fs::exists(out / "f" / "000100.png"); ++i) ::usleep(10'000);
    // The 101st frame must appear within about 5 s of polling every 10 ms.
    EXPECT_TRUE(fs::exists(out / "f" / "000100.png"));
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    // out must be empty: the timeline, the WAV, the frames and the frames directory are all gone
    // after the interrupt.
    EXPECT_TRUE(fs::is_empty(out.path())) << test::directory_snapshot(out.path());
}

struct ErrorCase {
    const char* name;
    const char* expected;  // part of the one line on standard error
};

class RenderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RenderErrors, GiveOneLineAndLeaveNoOutput) {
    const std::string which = GetParam().name;
    test::TempDir demo, out;
    // Every case but NoMusic gets a valid module.
    if (which != "NoMusic") {
        test::write_fast_mod(demo, "SONG.MOD", 2);
    }
    // 600 bytes of 'x' under an S3M name.
    if (which == "InvalidModule") demo.write("BROKEN.S3M", std::string(600, 'x'));
    if (which == "HugeModule") {
        // Sparse: larger than any module, without taking the room.
        fs::resize_file(demo.write("HUGE.S3M", ""), kMaxModuleBytes + 1);
    }
    demo.write("MITÄÄN1.PCX", test::fixture_pcx(1));
    fs::path dir = demo.path();
    // A subdirectory of the demo that does not exist.
    if (which == "NoSuchDirectory") dir = demo / "nowhere";
    std::vector<std::string> args = {
        "--audio", (out / "a.wav").string(), "--frames", (out / "f").string(), "--size", "64x48"};
    std::string path_env;
    if (which == "Unwritable") {
        // The timeline's directory is never made, so the file cannot be created.
        args.insert(args.end(), {"--timeline", (out / "missing" / "t.json").string()});
    }
    if (which == "NoFfmpeg") {
        args.insert(args.end(), {"--video", (out / "v.mkv").string()});
        // PATH names only a directory that does not exist, so no ffmpeg can be found on it.
        path_env = (demo / "no-such-bin").string();
    }
    test::TempDir bin;  // an ffmpeg that refuses the work, as a missing encoder makes it
    if (which == "FfmpegFails") {
        args.insert(args.end(), {"--video", (out / "v.mkv").string()});
        const fs::path ffmpeg =
            bin.write("ffmpeg", "#!/bin/sh\necho 'Unknown encoder libx264' >&2\nexit 1\n");
        // owner_all makes the script executable, so it runs in place of ffmpeg.
        fs::permissions(ffmpeg, fs::perms::owner_all);
        path_env = bin.path().string();
    }
    args.push_back(dir.string());
    // Taken after all the setup, so only changes the render makes would show.
    const test::DirectorySnapshot before = test::directory_snapshot(demo.path());

    auto run = test::run_render(args, path_env);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(GetParam().expected), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    // A failing render leaves no partial output behind: no WAV and no frames directory.
    EXPECT_TRUE(fs::is_empty(out.path()))
        << "left behind: " << test::directory_snapshot(out.path());
    EXPECT_EQ(test::directory_snapshot(demo.path()), before);
}

// The expected text only has to appear within the single error line; FfmpegFails expects the
// output path followed by the script's own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderErrors,
    ::testing::Values(ErrorCase{"NoSuchDirectory", "no such directory"},
                      ErrorCase{"NoMusic", "no music"},
                      ErrorCase{"InvalidModule", "BROKEN.S3M: Invalid module file"},
                      ErrorCase{"HugeModule", "HUGE.S3M: Out of conventional memory"},
                      ErrorCase{"Unwritable", "cannot write"},
                      ErrorCase{"NoFfmpeg", "ffmpeg not found"},
                      ErrorCase{"FfmpegFails", "v.mkv: Unknown encoder libx264"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Render, ACommandLineMistakeIsAUsageError) {
    // Each of these must exit with 2 and one line on standard error: an empty command line,
    // malformed values, an unknown option or file extension, a missing option value, and encoder
    // options in combinations the program refuses.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"--size", "12", "d"},
                                                 {"--fps", "0", "d"},
                                                 {"--video", "x.avi", "d"},
                                                 {"--bogus", "d"},
                                                 {"--seconds"},
                                                 {"--audio", "a.mp3", "d"},
                                                 {"--scale", "blurry", "d"},
                                                 {"--crf", "20", "d"},
                                                 {"--video", "v.mkv", "--quality", "best", "d"},
                                                 {"--video", "v.webm", "--preset", "fast", "d"},
                                                 {"--video", "v.mp4", "--crf", "60", "d"}}) {
        auto run = test::run_render(args);
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    auto help = test::run_render({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    // rfind from position 0 checks that the help text begins with this prefix.
    EXPECT_EQ(help.out.rfind("Usage: tuikekone-render", 0), 0u);
    // --version still answers, with exit code 0 and only the version line, when an unknown option
    // follows it.
    auto version = test::run_render({"--version", "--bogus"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string(kVersionLine) + "\n");
}

}  // namespace
}  // namespace tk
