// Where the song position changes, to the frame, for the ways a song can move on.

#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>

#include "music/module_loader.hpp"
#include "music/song_player.hpp"
#include "support/song_fixtures.hpp"

namespace tk::test {
namespace {

using tools::Cell;
using tools::kNoNote;

// Frames per row at 44100 Hz for a speed (ticks per row) and a tempo. A tick at tempo 125 is 882
// frames, so 6 ticks make 5292 and a 64-row pattern 338688. Speed 1 gives 882, and tempo 250
// halves that to 441.
constexpr std::uint64_t kPlainRow = row_frames(6, 125);   // 0.12 s
constexpr std::uint64_t kFastRow = row_frames(1, 125);    // 20 ms
constexpr std::uint64_t kFasterRow = row_frames(1, 250);  // 10 ms

// Encode a fixture song to file bytes and return the frames at which the order position changed.
// The first element is always frame 0 with the starting position.
std::vector<PositionChange> mod_changes(const tools::ModSong& song, std::uint64_t frames) {
    return position_changes(tools::encode_mod(song), ModulePlayer::mod, frames);
}

std::vector<PositionChange> s3m_changes(const tools::S3mSong& song, std::uint64_t frames) {
    return position_changes(tools::encode_s3m(song), ModulePlayer::s3m, frames);
}

TEST(SongPosition, PlainMod_ChangesEvery768SecondsAndWrapsToTheFirstEntry) {
    const std::uint64_t pattern = 64 * kPlainRow;
    ASSERT_EQ(pattern, 338688u);  // 7.68 s at 44100 Hz
    // Rendering 1000 frames past the third boundary catches the wrap back to entry 0 without
    // reaching the change after it.
    auto changes = mod_changes(fixture_mod({0, 1, 2}, 3), 3 * pattern + 1000);
    EXPECT_EQ(changes, (std::vector<PositionChange>{
                           {0, 0}, {pattern, 1}, {2 * pattern, 2}, {3 * pattern, 0}}));
}

TEST(SongPosition, FasterSongs_FollowSpeedAndTempo) {
    // Speed 1 set in the first row of a MOD; tempo 250 from an S3M's header.
    const std::uint64_t mod_pattern = 64 * kFastRow;
    // Ten frames past the last expected change are rendered so that this change falls inside the
    // run.
    EXPECT_EQ(mod_changes(fixture_mod({0, 1}, 2, 1), 2 * mod_pattern + 10),
              (std::vector<PositionChange>{{0, 0}, {mod_pattern, 1}, {2 * mod_pattern, 0}}));
    const std::uint64_t s3m_pattern = 64 * kFasterRow;
    EXPECT_EQ(s3m_changes(fixture_s3m({0, 1, 2}, 3, 1, 250), 3 * s3m_pattern + 10),
              (std::vector<PositionChange>{
                  {0, 0}, {s3m_pattern, 1}, {2 * s3m_pattern, 2}, {3 * s3m_pattern, 0}}));
}

// A header tempo of 20 is taken as 125. With speed 2 a row is 1764 frames, so a pattern is 112896.
TEST(SongPosition, S3mHeaderTempoOf32OrLessCountsAs125) {
    const std::uint64_t pattern = 64 * row_frames(2, 125);
    EXPECT_EQ(s3m_changes(fixture_s3m({0, 1}, 2, 2, 20), pattern + 10),
              (std::vector<PositionChange>{{0, 0}, {pattern, 1}}));
}

TEST(SongPosition, SingleEntrySong_StaysAtZero) {
    // Twenty pattern lengths pass with a one-entry order list. Wrapping to the same entry is no
    // change, so only the initial element appears.
    auto changes = mod_changes(fixture_mod({0}, 1, 1), 20 * 64 * kFastRow);
    EXPECT_EQ(changes, (std::vector<PositionChange>{{0, 0}}));
}

TEST(SongPosition, BackwardJump_IsFollowedEveryTime) {
    auto song = fixture_mod({0, 1, 2}, 3, 1);
    // Pattern 2 therefore lasts a single row, and each loop through the order list is two full
    // patterns plus one row.
    song.patterns[2].at(0, 2) = Cell{kNoNote, 0, 0xB, 0};  // back to entry 0 after one row
    const std::uint64_t p = 64 * kFastRow;
    // 2 × 56448 + 882 = 113778 frames per loop.
    const std::uint64_t loop = 2 * p + kFastRow;
    EXPECT_EQ(mod_changes(song, 3 * loop + 10), (std::vector<PositionChange>{{0, 0},
                                                                             {p, 1},
                                                                             {2 * p, 2},
                                                                             {loop, 0},
                                                                             {loop + p, 1},
                                                                             {loop + 2 * p, 2},
                                                                             {2 * loop, 0},
                                                                             {2 * loop + p, 1},
                                                                             {2 * loop + 2 * p, 2},
                                                                             {3 * loop, 0}}));
}

TEST(SongPosition, JumpToTheSameEntry_NeverChangesIt) {
    auto song = fixture_mod({0, 1}, 2, 1);
    // B01 in row 10 of pattern 1 jumps to entry 1, the entry already playing. Playback keeps
    // looping there, and no further change is reported up to 3p.
    song.patterns[1].at(10, 2) = Cell{kNoNote, 0, 0xB, 1};
    const std::uint64_t p = 64 * kFastRow;
    EXPECT_EQ(mod_changes(song, 3 * p), (std::vector<PositionChange>{{0, 0}, {p, 1}}));
}

TEST(SongPosition, PatternBreak_EndsThePositionEarlyAndStartsTheNextAtItsRow) {
    auto song = fixture_mod({0, 1}, 2, 1);
    // The break ends pattern 0 after 16 rows. Its parameter is read as decimal 32, so the next
    // entry plays from row 32, which leaves 32 rows.
    song.patterns[0].at(15, 2) = Cell{kNoNote, 0, 0xD, 0x32};  // to row 32 of the next
    const std::uint64_t first = 16 * kFastRow;
    const std::uint64_t second = 32 * kFastRow;
    EXPECT_EQ(mod_changes(song, 2 * (first + second) + 10),
              (std::vector<PositionChange>{{0, 0},
                                           {first, 1},
                                           {first + second, 0},
                                           {2 * first + second, 1},
                                           {2 * (first + second), 0}}));
}

TEST(SongPosition, S3mMarkers_SkipAndEndOfSong) {
    // Entry 1 is passed over; entry 3 ends the song, so entry 4 is never played.
    auto song = fixture_s3m({0, tools::kS3mSkipOrder, 1, tools::kS3mEndOrder, 2}, 3, 1, 125);
    const std::uint64_t p = 64 * kFastRow;
    EXPECT_EQ(s3m_changes(song, 4 * p + 10),
              (std::vector<PositionChange>{{0, 0}, {p, 2}, {2 * p, 0}, {3 * p, 2}, {4 * p, 0}}));
}

TEST(SongPosition, S3mStartingWithASkipMarker_BeginsAtTheNextEntry) {
    // With a skip marker at index 0, the reported start is 1 at frame 0, and each wrap lands on 1
    // as well, not on 0.
    auto song = fixture_s3m({tools::kS3mSkipOrder, 0, 1}, 2, 1, 125);
    const std::uint64_t p = 64 * kFastRow;
    EXPECT_EQ(s3m_changes(song, 2 * p + 10),
              (std::vector<PositionChange>{{0, 1}, {p, 2}, {2 * p, 1}}));
}

TEST(SongPosition, S3mStartingWithSkipMarkers_IsAtItsFirstPlayedEntryBeforeAnySound) {
    const auto bytes = tools::encode_s3m(
        fixture_s3m({tools::kS3mSkipOrder, tools::kS3mSkipOrder, 0, 1}, 2, 1, 125));
    // load_module returns a variant that holds the openmpt module on success. SongPlayer takes
    // ownership of it.
    auto loaded = load_module(bytes, ModulePlayer::s3m);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<openmpt::module>>(loaded));
    SongPlayer song(std::move(std::get<std::unique_ptr<openmpt::module>>(loaded)));
    // Nothing rendered yet: the first frame and every later one known so far are at entry 2.
    EXPECT_EQ(song.order_at(0), 2);
    EXPECT_EQ(song.order_at(64 * kFastRow), 2);
    EXPECT_EQ(position_changes(bytes, ModulePlayer::s3m, 64 * kFastRow + 10),
              (std::vector<PositionChange>{{0, 2}, {64 * kFastRow, 3}}));
}

TEST(SongPosition, ModEnd_GoesBackToTheFirstEntryWhateverTheRestartByte) {
    const std::uint64_t p = 64 * kFastRow;
    // Every restart byte, from 0 up to 7Fh, wraps to entry 0. Going on to 4p shows play then
    // continues to entry 1.
    for (std::uint8_t restart : {0x00, 0x01, 0x02, 0x78, 0x7F}) {
        SCOPED_TRACE(static_cast<int>(restart));
        auto song = fixture_mod({0, 1, 2}, 3, 1);
        song.restart = restart;
        EXPECT_EQ(
            mod_changes(song, 4 * p + 10),
            (std::vector<PositionChange>{{0, 0}, {p, 1}, {2 * p, 2}, {3 * p, 0}, {4 * p, 1}}));
    }
}

TEST(SongPosition, MultiChannelMod_PlaysLikeAFourChannelOne) {
    for (auto [signature, channels] :
         {std::pair{"6CHN", 6}, {"8CHN", 8}, {"12CH", 12}, {"FLT4", 4}}) {
        SCOPED_TRACE(signature);
        auto song = fixture_mod({0, 1}, 2, 1);
        song.signature = signature;
        song.channels = channels;
        // Putting D00 in the last channel checks that the signature's channel count sets the row
        // width. Honoured there, it ends pattern 0 after 8 rows.
        song.patterns[0].at(7, channels - 1) = Cell{kNoNote, 0, 0xD, 0};
        const std::uint64_t first = 8 * kFastRow;
        EXPECT_EQ(mod_changes(song, first + 64 * kFastRow + 10),
                  (std::vector<PositionChange>{{0, 0}, {first, 1}, {first + 64 * kFastRow, 0}}));
    }
}

TEST(SongPosition, RenderingBlockSize_ChangesNeitherTheSoundNorThePositions) {
    auto song = fixture_mod({0, 1, 0, 1}, 2, 1);
    // A parameter of 190 is above 31, so F sets the tempo rather than the speed, and rows get
    // shorter from row 5 on.
    song.patterns[0].at(5, 1) = Cell{kNoNote, 0, 0xF, 190};  // tempo 190 from row 5
    song.patterns[1].at(20, 1) = Cell{kNoNote, 0, 0xD, 0};
    const auto bytes = tools::encode_mod(song);
    // Three seconds of sound. The run with block size 1 is the reference that every other block
    // size must match, both in changes and in samples.
    const std::uint64_t frames = 44100 * 3;
    std::vector<std::int16_t> reference_sound;
    auto reference = position_changes(bytes, ModulePlayer::mod, frames, 1, &reference_sound);
    ASSERT_GE(reference.size(), 4u);
    for (std::size_t block : {2u, 441u, 1000u, 4096u}) {
        SCOPED_TRACE(block);
        std::vector<std::int16_t> sound;
        EXPECT_EQ(position_changes(bytes, ModulePlayer::mod, frames, block, &sound), reference);
        // Each other run is compared only over the reference's length.
        sound.resize(reference_sound.size());
        EXPECT_TRUE(sound == reference_sound);
    }
}

}  // namespace
}  // namespace tk::test
