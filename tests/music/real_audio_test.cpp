// The sound the built program plays, taken from SDL's disk audio driver, which writes the
// device's samples to a file instead of a sound card: the song as libopenmpt renders it,
// from its first sample, for as long as the show lasts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "diz/description_lines.hpp"
#include "mod_writer.hpp"
#include "music/module_loader.hpp"
#include "pcx_writer.hpp"
#include "platform/audio.hpp"
#include "sample_synth.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

using namespace std::chrono_literals;

constexpr int kOrders = 4;
constexpr int kPictures = 3;
// 64 rows of one tick at tempo 250: 441 frames a tick.
constexpr std::size_t kPositionFrames = 64 * 441;

// Four positions of notes on three channels, a different tune in each, at speed 1 and tempo
// 250 so that a position lasts 0.64 s.
std::vector<std::uint8_t> song_file() {
    tools::ModSong song;
    song.title = "kuuluu";
    song.samples.push_back({"square", tools::square_cycle(32, 60), 48, 0, 0, 32});
    song.samples.push_back({"triangle", tools::triangle_cycle(32, 100), 64, 0, 0, 32});
    song.samples.push_back({"kick", tools::kick_drum(), 64, 0, 0, 0});
    for (int i = 0; i < kOrders; ++i) song.orders.push_back(std::uint8_t(i));
    song.patterns.resize(kOrders);
    for (int i = 0; i < kOrders; ++i) {
        tools::Pattern& p = song.patterns[std::size_t(i)];
        p.at(0, 3).effect = 0xF;
        p.at(0, 3).param = 1;
        p.at(0, 1).effect = 0xF;
        p.at(0, 1).param = 250;
        for (int row = 0; row < tools::kPatternRows; row += 8) {
            p.at(row, 0).note = tools::note(2, (row / 8 + i * 3) % 12);
            p.at(row, 0).instrument = 1;
            p.at(row + 4, 1).note = tools::note(1, (row / 4 + i) % 12);
            p.at(row + 4, 1).instrument = 2;
        }
        for (int row = 0; row < tools::kPatternRows; row += 16) {
            p.at(row, 2).note = tools::note(1, 0);
            p.at(row, 2).instrument = 3;
        }
    }
    return tools::encode_mod(song);
}

std::vector<std::uint8_t> picture_file(std::uint8_t colour) {
    tools::Picture p;
    p.pixels.assign(std::size_t(p.width) * p.height, 1);
    p.colours[3] = colour;
    p.colours[4] = std::uint8_t(255 - colour);
    return tools::encode_pcx(p);
}

void make_demo(const test::TempDir& dir) {
    dir.write("KUULUU.MOD", song_file());
    dir.write("KUVA1.PCX", picture_file(40));
    dir.write("KUVA2.PCX", picture_file(120));
    dir.write("KUVA3.PCX", picture_file(200));
    std::string diz;
    for (const std::string& line : description_lines("Kuuluuko")) diz += line + "\r\n";
    dir.write("file_id.diz", diz);
}

// Interleaved stereo 16-bit samples of a raw file, little-endian as the device takes them.
std::vector<std::int16_t> read_samples(const std::filesystem::path& path) {
    const std::string bytes = test::read_file(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = std::int16_t(std::uint8_t(bytes[2 * i]) | std::uint8_t(bytes[2 * i + 1]) << 8);
    }
    return samples;
}

// The same module read for the MOD player, rendered straight through by libopenmpt.
std::vector<std::int16_t> reference(const std::filesystem::path& module_path, std::size_t frames) {
    LoadedModule loaded = load_module(module_path, ModulePlayer::mod);
    auto* module = std::get_if<std::unique_ptr<openmpt::module>>(&loaded);
    if (module == nullptr) return {};
    std::vector<std::int16_t> samples(frames * kAudioChannels);
    constexpr std::size_t kBlock = 4096;
    for (std::size_t done = 0; done < frames;) {
        const std::size_t want = std::min(kBlock, frames - done);
        const std::size_t got = (*module)->read_interleaved_stereo(
            kAudioRate, want, samples.data() + done * kAudioChannels);
        if (got == 0) break;
        done += got;
    }
    return samples;
}

std::size_t first_sound(const std::vector<std::int16_t>& samples) {
    std::size_t i = 0;
    while (i < samples.size() && samples[i] == 0) ++i;
    return i / kAudioChannels;
}

double rms(const std::int16_t* samples, std::size_t count) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    return count == 0 ? 0 : std::sqrt(sum / double(count));
}

TEST(RealAudio, TheDeviceGetsTheSongAsTheLibraryRendersItForTheWholeShow) {
    test::TempDir demo;
    make_demo(demo);
    test::TempDir work;
    const std::filesystem::path sound = work / "sound.raw";
    test::ChildProcess show({TK_SHOW_BINARY}, demo.path(),
                            {{"SDL_VIDEODRIVER", "offscreen"},
                             {"SDL_AUDIODRIVER", "disk"},
                             {"SDL_DISKAUDIOFILE", sound.string()},
                             {"TUIKEKONE_NO_HOLD", "1"},
                             {"TUIKEKONE_AUDIO", std::nullopt},
                             {"TUIKEKONE_FULLSCREEN", std::nullopt},
                             {"VUOLASKA.TEXT", std::nullopt}});
    ASSERT_EQ(show.wait(60s), 0) << show.out() << show.err();
    EXPECT_NE(show.out().find("made with TUIKEKONE 1.72 by VIRNA/ORV"), std::string::npos)
        << show.out();

    const std::vector<std::int16_t> played = read_samples(sound);
    const std::size_t played_frames = played.size() / kAudioChannels;
    ASSERT_GT(played_frames, 0u) << "nothing reached the device";

    // The device may have written silence before the song was handed to it.
    const std::vector<std::int16_t> expected = reference(demo / "KUULUU.MOD", played_frames);
    ASSERT_EQ(expected.size(), played.size());
    const std::size_t start = first_sound(played);
    const std::size_t song_start = first_sound(expected);
    ASSERT_LT(start, played_frames) << "the device got nothing but silence";
    ASSERT_GE(start, song_start);
    const std::size_t offset = start - song_start;
    EXPECT_LT(offset, std::size_t(kAudioRate / 2)) << "half a second or more of start-up";

    RecordProperty("start_up_frames", int(offset));
    RecordProperty("song_frames", int(played_frames - offset));

    // Sample for sample the library's rendering, from the song's first frame to the show's
    // end. The library's rounding differs by one now and then with the size of its reads,
    // which the player chooses by the ticks and the device by its buffer: no more than that.
    const std::size_t frames = played_frames - offset;
    std::size_t differing = 0;
    int largest = 0;
    std::size_t first_difference = frames;
    for (std::size_t i = 0; i < frames * kAudioChannels; ++i) {
        const int d = std::abs(int(played[offset * kAudioChannels + i]) - int(expected[i]));
        if (d == 0) continue;
        ++differing;
        largest = std::max(largest, d);
        first_difference = std::min(first_difference, i / kAudioChannels);
    }
    EXPECT_LE(largest, 1) << differing << " samples differ, the first at frame " << first_difference
                          << " of " << frames;
    EXPECT_LE(differing, frames * kAudioChannels / 1000) << "largest difference " << largest;

    // The show lasted one position per picture: that much was heard, and not much more
    // was played before the device was closed.
    EXPECT_GE(frames, kPictures * kPositionFrames);
    EXPECT_LE(frames, kPictures * kPositionFrames + std::size_t(kAudioRate));
    // Not silent anywhere: every position's stretch carries the tune.
    for (int position = 0; position < kPictures; ++position) {
        const std::size_t from = offset + std::size_t(position) * kPositionFrames;
        EXPECT_GT(rms(&played[from * kAudioChannels], kPositionFrames * kAudioChannels), 500.0)
            << "position " << position;
    }
}

}  // namespace
}  // namespace tk
