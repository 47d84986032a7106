#pragma once
// The pattern grid shared by the MOD and S3M writers: 64 rows of one cell per channel.

#include <cstdint>
#include <vector>

namespace tk::tools {

inline constexpr int kPatternRows = 64;
inline constexpr int kNoNote = -1;
inline constexpr int kNoVolume = -1;

// Notes count semitones: octave * 12 + semitone (0 = C), in each format's own octave
// numbering. ProTracker MODs span C-1 (12) to B-3 (47); in an S3M, C-4 (48) plays a sample
// at its C2 speed.
constexpr int note(int octave, int semitone) {
    return octave * 12 + semitone;
}

struct Cell {
    int note = kNoNote;
    std::uint8_t instrument = 0;  // 1-based; 0 none
    // MOD: the effect digit 0h..Fh (Bh position jump, Dh pattern break, Fh speed/tempo).
    // S3M: the command letter, 'A'..'Z' ('A' speed, 'B' jump, 'C' break, 'T' tempo); 0 none.
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
    int volume = kNoVolume;  // S3M volume column, 0..64
};

struct Pattern {
    std::vector<std::vector<Cell>> rows;  // missing rows and cells are empty

    // The cell, made room for when it does not exist yet.
    Cell& at(int row, int channel);
    const Cell* find(int row, int channel) const;
};

}  // namespace tk::tools
