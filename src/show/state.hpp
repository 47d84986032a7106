#pragma once
// Everything one run of the show keeps: the system's global state, one object per run.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "effects/wave_tables.hpp"
#include "dos/console.hpp"
#include "dos/files.hpp"
#include "dos/io_status.hpp"
#include "platform/platform.hpp"
#include "platform/vga.hpp"
#include "show/observer.hpp"

namespace tk {

class MusicSystem;

inline constexpr const char* kVersionLine = "TUIKEKONE 1.72";

using Block = std::array<std::uint8_t, kBlockSize>;

struct ShowOptions {
    // Leave the description file alone (a rendering never asks for a demo's name).
    bool skip_description_file = false;
    ShowObserver* observer = nullptr;
};

struct ShowState {
    ShowState(Platform& platform, std::filesystem::path directory, ShowOptions options = {});
    ~ShowState();
    ShowState(const ShowState&) = delete;
    ShowState& operator=(const ShowState&) = delete;

    Platform& platform;
    Directory directory;
    ShowOptions options;
    IoStatus io;
    Console console;

    ColourTable palette{};
    const ColourTable* palette_ref = nullptr;
    std::unique_ptr<Block> work_buffer;
    std::unique_ptr<Block> picture_buffer;
    WaveTables waves;

    std::uint8_t effect_kind = 0;
    std::uint8_t effect_param = 0;
    std::uint16_t frame_counter = 0;
    std::uint16_t start_position = 0;
    std::uint8_t short_pause = 0;

    // Written by the keyboard hook, read by the frame loop.
    std::uint8_t escape_held = 0;
    std::uint8_t last_scan_code = 0;
    bool keyboard_hook_installed = false;

    std::unique_ptr<MusicSystem> music;

    std::uint8_t* screen() { return platform.vga().frame.data(); }
};

}  // namespace tk
