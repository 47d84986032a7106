#pragma once
// Writes ProTracker-style MOD files: 31 samples, an order list of up to 128 entries,
// 64-row patterns of 4 bytes per cell, 8-bit signed sample data. Used for the example
// demo's tune and for the tests' fixtures.

#include <cstdint>
#include <string>
#include <vector>

#include "tracker_pattern.hpp"

namespace tk::tools {

struct ModSample {
    std::string name;
    std::vector<std::int8_t> data;  // an even number of bytes is written (padded with 0)
    std::uint8_t volume = 64;
    std::uint8_t finetune = 0;    // low four bits
    std::size_t loop_start = 0;   // in bytes; even
    std::size_t loop_length = 0;  // in bytes; 0 plays once
};

struct ModSong {
    std::string title;
    // "M.K." and its four-channel relatives, or "6CHN", "8CHN", "16CH" ... with `channels`
    // matching.
    std::string signature = "M.K.";
    int channels = 4;
    std::vector<ModSample> samples;    // at most 31
    std::vector<std::uint8_t> orders;  // 1..128 entries, pattern numbers
    std::uint8_t restart = 0x7F;       // byte 951
    // Patterns 0, 1, ...; those the order list names but that are missing are written empty.
    std::vector<Pattern> patterns;
};

// The ProTracker period of a note (C-1 = 12 .. B-3 = 47, finetune 0); 0 for none.
std::uint16_t mod_period(int note);

std::vector<std::uint8_t> encode_mod(const ModSong& song);

// Offsets of the parts of a MOD file, for tests that damage one.
inline constexpr std::size_t kModSongLengthAt = 950;
inline constexpr std::size_t kModRestartAt = 951;
inline constexpr std::size_t kModSignatureAt = 1080;
inline constexpr std::size_t kModPatternsAt = 1084;

}  // namespace tk::tools
