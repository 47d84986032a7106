#pragma once

#include <cstdint>

#include "dos/console.hpp"
#include "effects/effect.hpp"
#include "effects/wave_tables.hpp"
#include "picture/screen.hpp"
#include "platform/platform.hpp"

namespace tk {

// What one frame of an effect works with.
struct EffectFrame {
    Platform& platform;  // the screen, the colour table and the retrace
    Console& console;    // pauses
    const Block& picture;
    Block& work;
    const ColourTable& palette;
    const WaveTables& waves;
    std::uint16_t frame_counter;
};

// One frame of the effect on the screen. A plain copy waits for the retrace and copies the
// picture; the others compose in work and end with the retrace and its copy to the screen.
void draw_effect_frame(Effect effect, const EffectFrame& frame);

// The per-pixel work of the moving effects, without waiting: composed into work from
// picture (64 KiB blocks).
void plasma_warp(const WaveTables& tables, const std::uint8_t* picture, std::uint8_t* work,
                 std::uint16_t frame, std::uint16_t param);
void wobble(const std::uint8_t* picture, std::uint8_t* work, std::uint16_t frame,
            std::uint16_t param);

}  // namespace tk
