// The music on the headless backend: rendered in step with the virtual clock, so the song
// position at any moment is that of the sound at that moment, to the sample.

#include <gtest/gtest.h>

#include <algorithm>

#include "dos/console.hpp"
#include "music/music.hpp"
#include "platform/headless/headless_platform.hpp"
#include "support/song_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace tk::test {
namespace {

TEST(MusicHeadless, PositionChangesAtTheExactMomentTheNewPatternIsHeard) {
    TempDir dir;
    dir.write("SONG.MOD", tools::encode_mod(fixture_mod({0, 1, 2}, 3)));
    HeadlessPlatform p;
    IoStatus io;
    Console console(p, io);
    Music music(p, console);
    music.start_song(FoundFile{"SONG.MOD", dir / "SONG.MOD"}, ModulePlayer::mod);
    EXPECT_EQ(music.position(), 0);
    p.delay_ms(7679);
    EXPECT_EQ(music.position(), 0);
    // 338688 frames at 44100 Hz: 7.68 s exactly, a whole number of clock ticks.
    p.delay_ms(1);
    EXPECT_EQ(music.position(), 1);
    p.delay_ms(7679);
    EXPECT_EQ(music.position(), 1);
    p.delay_ms(1);
    EXPECT_EQ(music.position(), 2);
    p.delay_ms(7680);
    EXPECT_EQ(music.position(), 0);

    const auto& sound = p.audio();
    EXPECT_EQ(sound.size(), std::size_t{3 * 338688} * 2);
    EXPECT_TRUE(std::any_of(sound.begin(), sound.end(), [](std::int16_t v) { return v != 0; }));
    music.shut_down();
}

TEST(MusicHeadless, ASongStartingWithSkipMarkersIsAtItsFirstPlayedEntryFromTheStart) {
    TempDir dir;
    dir.write("SONG.S3M", tools::encode_s3m(fixture_s3m(
                              {tools::kS3mSkipOrder, tools::kS3mSkipOrder, 0, 1}, 2, 6, 125)));
    HeadlessPlatform p;
    IoStatus io;
    Console console(p, io);
    Music music(p, console);
    music.start_song(FoundFile{"SONG.S3M", dir / "SONG.S3M"}, ModulePlayer::s3m);
    EXPECT_EQ(music.position(), 2);  // before a single frame has been heard
    p.delay_ms(7679);
    EXPECT_EQ(music.position(), 2);
    p.delay_ms(1);
    EXPECT_EQ(music.position(), 3);
    music.shut_down();
}

TEST(MusicHeadless, TheSameRunGivesTheSameSound) {
    TempDir dir;
    auto song = fixture_mod({0, 1}, 2, 1);
    song.patterns[1].at(3, 1) = {tools::note(2, 7), 1, 0x4, 0x44};  // vibrato
    dir.write("SONG.MOD", tools::encode_mod(song));
    auto run = [&] {
        HeadlessPlatform p;
        IoStatus io;
        Console console(p, io);
        Music music(p, console);
        music.start_song(FoundFile{"SONG.MOD", dir / "SONG.MOD"}, ModulePlayer::mod);
        for (int i = 0; i < 100; ++i) p.wait_retrace();
        music.shut_down();
        return p.audio();
    };
    auto first = run();
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == run());
}

}  // namespace
}  // namespace tk::test
