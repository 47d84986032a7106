#pragma once
// Small songs for the music tests, and a way to see where their positions change.

#include <cstdint>
#include <ostream>
#include <vector>

#include "mod_writer.hpp"
#include "music/music.hpp"
#include "s3m_writer.hpp"

namespace tk::test {

// A MOD of `patterns` patterns played in the order given, each with a note in row 0. At
// `speed` 0 no speed command is written (the player's own speed 6, tempo 125).
tools::ModSong fixture_mod(std::vector<std::uint8_t> orders, int patterns, int speed = 0);
// The same as an S3M, speed and tempo in its header.
tools::S3mSong fixture_s3m(std::vector<std::uint8_t> orders, int patterns, int speed = 6,
                           int tempo = 125);

struct PositionChange {
    std::uint64_t frame;  // the first frame heard at the new position
    std::uint16_t order;
    bool operator==(const PositionChange&) const = default;
};

inline void PrintTo(const PositionChange& c, std::ostream* os) {
    *os << "{frame " << c.frame << ", order " << c.order << "}";
}

// Renders `frames` frames of the module in blocks of `block` frames and lists the position
// of frame 0 and every change after it, as the song player reports them.
std::vector<PositionChange> position_changes(const std::vector<std::uint8_t>& bytes,
                                             ModulePlayer player, std::uint64_t frames,
                                             std::size_t block = 1024,
                                             std::vector<std::int16_t>* sound = nullptr);

// Frames per row at a speed and tempo (44100 Hz).
constexpr std::uint64_t row_frames(int speed, int tempo) {
    return static_cast<std::uint64_t>(speed) * (44100u * 5u / (2u * static_cast<unsigned>(tempo)));
}

}  // namespace tk::test
