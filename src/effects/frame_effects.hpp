#pragma once

#include <cstdint>

namespace tk {

struct ShowState;
struct WaveTables;

// One frame of effect kind 1..4 (any other kind: only the frame end).
void draw_effect_frame(ShowState& s, std::uint16_t kind, std::uint16_t param);

// The per-pixel work of the moving effects, without waiting: composed into work from
// picture (64 KiB blocks).
void plasma_warp(const WaveTables& tables, const std::uint8_t* picture, std::uint8_t* work,
                 std::uint16_t frame, std::uint16_t param);
void wobble(const std::uint8_t* picture, std::uint8_t* work, std::uint16_t frame,
            std::uint16_t param);

}  // namespace tk
