/*
 * Writes fast-playing modules into a test directory. Every pattern plays one distinct note in row
 * 0, channel 0, and the songs run at speed 1, tempo 250. The MOD sets speed and tempo by effect
 * commands in every pattern, and the S3M by its header. The S3M form that takes an order list
 * builds as many patterns as the highest pattern number in it needs.
 */
#include "support/songs.hpp"

#include <algorithm>

#include "mod_writer.hpp"
#include "s3m_writer.hpp"
#include "sample_synth.hpp"

namespace tk::test {
namespace {

// Every position plays one short note on channel 0, a different one each time.
std::vector<tools::Pattern> fast_patterns(int orders, bool mod) {
    // One pattern for each index, so the order list 0, 1, 2, … plays a new pattern at every
    // position.
    std::vector<tools::Pattern> patterns(static_cast<std::size_t>(orders));
    for (int i = 0; i < orders; ++i) {
        tools::Cell& c = patterns[i].at(0, 0);
        c.note = mod ? tools::note(2, i % 12) : tools::note(4, i % 12);
        c.instrument = 1;
        // Only the MOD needs these commands; the S3M carries speed and tempo in its header.
        if (mod) {
            // Speed 1 and tempo 250 at the start of every position.
            patterns[i].at(0, 1).effect = 0xF;
            patterns[i].at(0, 1).param = 1;
            patterns[i].at(0, 2).effect = 0xF;
            patterns[i].at(0, 2).param = 250;
        }
    }
    return patterns;
}

}  // namespace

std::filesystem::path write_fast_mod(const TempDir& dir, std::string_view name, int orders) {
    tools::ModSong song;
    song.title = "fast";
    song.samples.push_back({"square", tools::square_cycle(32, 40), 32, 0, 0, 32});
    // Order entries run 0 to orders − 1, one per pattern.
    for (int i = 0; i < orders; ++i) song.orders.push_back(static_cast<std::uint8_t>(i));
    song.patterns = fast_patterns(orders, true);
    return dir.write(name, tools::encode_mod(song));
}

std::filesystem::path write_fast_s3m(const TempDir& dir, std::string_view name, int orders) {
    std::vector<std::uint8_t> list;
    for (int i = 0; i < orders; ++i) list.push_back(static_cast<std::uint8_t>(i));
    // Passing the list 0 to orders − 1 makes both S3M forms write the same file for it.
    return write_fast_s3m(dir, name, std::move(list));
}

std::filesystem::path write_fast_s3m(const TempDir& dir, std::string_view name,
                                     std::vector<std::uint8_t> orders) {
    int patterns = 0;
    for (std::uint8_t o : orders) {
        // Entries at or above kS3mSkipOrder are markers, not patterns; e.g. orders {0, 3,
        // kS3mSkipOrder} need 4 patterns, and an empty list needs none.
        if (o < tools::kS3mSkipOrder) patterns = std::max(patterns, o + 1);
    }
    tools::S3mSong song;
    song.title = "fast";
    song.speed = 1;
    song.tempo = 250;
    tools::S3mSample sample;
    sample.name = "square";
    sample.data = tools::square_cycle(32, 40);
    sample.volume = 32;
    sample.loop = true;
    sample.loop_end = 32;
    song.samples.push_back(sample);
    song.orders = std::move(orders);
    song.patterns = fast_patterns(patterns, false);
    return dir.write(name, tools::encode_s3m(song));
}

}  // namespace tk::test
