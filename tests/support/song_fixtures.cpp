/*
 * Builds small MOD and S3M songs, each with one looped triangle-wave sample and one note in row 0
 * of every pattern. position_changes measures where a song's order position changes. It loads the
 * bytes through the real loader and renders them with SongPlayer, then asks the player which order
 * each rendered frame was heard at and keeps only the frames where it differs from the one before.
 */
#include "support/song_fixtures.hpp"

#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <string>

#include "music/module_loader.hpp"
#include "music/song_player.hpp"
#include "sample_synth.hpp"

namespace tk::test {

tools::ModSong fixture_mod(std::vector<std::uint8_t> orders, int patterns, int speed) {
    tools::ModSong song;
    song.title = "fixture";
    song.samples.push_back({"tone", tools::triangle_cycle(32, 40), 32, 0, 0, 32});
    song.orders = std::move(orders);
    song.patterns.resize(static_cast<std::size_t>(patterns));
    for (int p = 0; p < patterns; ++p) {
        // Row 0, channel 0; the note's second argument cycles with p % 12, so neighbouring
        // patterns sound different.
        song.patterns[p].at(0, 0) = {tools::note(2, p % 12), 1, 0, 0};
    }
    if (speed > 0)
        song.patterns[0].at(0, 3) = {tools::kNoNote, 0, 0xF, static_cast<std::uint8_t>(speed)};
    return song;
}

tools::S3mSong fixture_s3m(std::vector<std::uint8_t> orders, int patterns, int speed, int tempo) {
    tools::S3mSong song;
    song.title = "fixture";
    song.speed = static_cast<std::uint8_t>(speed);
    song.tempo = static_cast<std::uint8_t>(tempo);
    tools::S3mSample tone{"tone", tools::triangle_cycle(32, 40), 32};
    tone.loop = true;
    tone.loop_end = 32;
    song.samples.push_back(tone);
    song.orders = std::move(orders);
    song.patterns.resize(static_cast<std::size_t>(patterns));
    for (int p = 0; p < patterns; ++p) {
        song.patterns[p].at(0, 0) = {tools::note(4, p % 12), 1, 0, 0};
    }
    return song;
}

std::vector<PositionChange> position_changes(const std::vector<std::uint8_t>& bytes,
                                             ModulePlayer player, std::uint64_t frames,
                                             std::size_t block, std::vector<std::int16_t>* sound) {
    auto loaded = load_module(bytes, player);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        ADD_FAILURE() << "the fixture does not load: " << *error;
        return {};
    }
    // With the error case ruled out, the variant must hold the module.
    SongPlayer song(std::move(std::get<std::unique_ptr<openmpt::module>>(loaded)));
    std::vector<std::int16_t> buffer(block * kAudioChannels);
    // Whole blocks are rendered, so more than `frames` may be played; e.g. frames 2500 with block
    // 1024 renders 3072 frames, and sound receives all of them.
    for (std::uint64_t done = 0; done < frames; done += block) {
        song.render(buffer.data(), block);
        if (sound) sound->insert(sound->end(), buffer.begin(), buffer.end());
    }
    // Positions are asked for only after all rendering; frame 0 always starts the list, so an
    // unchanging song gives a single entry.
    std::vector<PositionChange> changes{{0, song.order_at(0)}};
    for (std::uint64_t f = 1; f < frames; ++f) {
        std::uint16_t order = song.order_at(f);
        if (order != changes.back().order) changes.push_back({f, order});
    }
    return changes;
}

}  // namespace tk::test
