#pragma once
// Everything one run of the show keeps: the system's global state, one object per run. The
// show hands each subsystem the parts it uses.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "dos/console.hpp"
#include "dos/files.hpp"
#include "dos/io_status.hpp"
#include "effects/effect.hpp"
#include "effects/wave_tables.hpp"
#include "music/music.hpp"
#include "picture/screen.hpp"
#include "platform/platform.hpp"
#include "platform/vga.hpp"
#include "show/observer.hpp"

namespace tk {

struct ShowOptions {
    // Leave the description file alone (a rendering never asks for a demo's name).
    bool skip_description_file = false;
    // The no-music line stays for the shorter time, as "VUOLASKA.TEXT" "OFF" asks.
    bool short_pause = false;
    ShowObserver* observer = nullptr;
};

struct ShowState {
    ShowState(Platform& platform, std::filesystem::path directory, ShowOptions options = {});
    ShowState(Platform& platform, Directory directory, ShowOptions options = {});
    ~ShowState();
    ShowState(const ShowState&) = delete;
    ShowState& operator=(const ShowState&) = delete;

    Platform& platform;
    Directory directory;
    ShowOptions options;
    IoStatus io;
    Console console;

    ColourTable palette{};
    std::unique_ptr<Block> work_buffer;
    std::unique_ptr<Block> picture_buffer;
    WaveTables waves;

    Effect effect;
    std::uint16_t frame_counter = 0;
    std::uint16_t start_position = 0;
    // "VUOLASKA.TEXT" is "OFF": the no-music line stays for a shorter time.
    bool short_pause = false;

    // Written by the keyboard hook, read by the frame loop.
    bool escape_held = false;
    bool keyboard_hook_installed = false;

    // Made by the music set-up at start-up.
    std::optional<Music> music;

    // The order-list position being heard; 0 before the music is set up.
    std::uint16_t song_position() const { return music ? music->position() : 0; }
    // The music shut-down; nothing when it was never set up.
    void shut_down_music() {
        if (music) music->shut_down();
    }
};

}  // namespace tk
