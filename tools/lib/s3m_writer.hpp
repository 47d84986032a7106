#pragma once
// Writes Scream Tracker 3 S3M files: header, raw order list (so that the markers 254 and
// 255 can be written), instruments with 8-bit sample data, packed patterns.

#include <cstdint>
#include <string>
#include <vector>

#include "tracker_pattern.hpp"

namespace tk::tools {

struct S3mSample {
    std::string name;
    std::vector<std::int8_t> data;  // signed; stored as unsigned
    std::uint8_t volume = 64;
    std::uint32_t c2_speed = 8363;
    bool loop = false;
    std::size_t loop_start = 0;
    std::size_t loop_end = 0;
};

inline constexpr std::uint8_t kS3mSkipOrder = 254;
inline constexpr std::uint8_t kS3mEndOrder = 255;

struct S3mSong {
    std::string title;
    std::uint8_t speed = 6;    // header's initial speed
    std::uint8_t tempo = 125;  // header's initial tempo
    std::uint8_t global_volume = 64;
    std::uint8_t master_volume = 0xB0;  // stereo
    int channels = 4;                   // 1..16, alternately left and right
    std::vector<S3mSample> samples;
    std::vector<std::uint8_t> orders;  // pattern numbers, 254 skip, 255 end of song
    std::vector<Pattern> patterns;     // those the order list names but lacks are written empty
};

std::vector<std::uint8_t> encode_s3m(const S3mSong& song);

// Parts of the header, for tests that damage a file.
inline constexpr std::size_t kS3mTypeAt = 29;
inline constexpr std::size_t kS3mSignatureAt = 44;
inline constexpr std::size_t kS3mOrdersAt = 96;

}  // namespace tk::tools
