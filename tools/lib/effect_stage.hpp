#pragma once
// What the frame effects work with, on the headless display in mode 13h: the picture and
// work buffers, the colour table, the wave tables and the frame counter. Shared by the
// effects' tests and their benchmark.

#include <cstdint>
#include <memory>

#include "dos/console.hpp"
#include "dos/io_status.hpp"
#include "effects/frame_effects.hpp"
#include "effects/wave_tables.hpp"
#include "picture/screen.hpp"
#include "platform/headless/headless_platform.hpp"

namespace tk::tools {

struct EffectStage {
    HeadlessPlatform platform;
    IoStatus io;
    Console console{platform, io};
    std::unique_ptr<Block> picture_buffer = std::make_unique<Block>();
    std::unique_ptr<Block> work_buffer = std::make_unique<Block>();
    ColourTable palette{};
    WaveTables waves;
    std::uint16_t frame_counter = 0;

    EffectStage() {
        build_wave_tables(waves);
        set_graphics_mode(platform);
    }
    EffectFrame frame() {
        return {platform, console, *picture_buffer, *work_buffer, palette, waves, frame_counter};
    }
};

}  // namespace tk::tools
