#pragma once
// The system's layer over the module player: set-up, start of a song, the song position,
// shut-down. A failure shows "MIDAS Error: " and a text in text mode and ends the program.

#include <cstdint>
#include <memory>
#include <optional>

#include "dos/console.hpp"
#include "dos/files.hpp"
#include "platform/audio.hpp"
#include "platform/platform.hpp"

namespace tk {

class SongPlayer;

enum class ModulePlayer { s3m, mod };

struct MusicFile {
    FoundFile file;
    ModulePlayer player;  // the player the file was found for
};

// The music of a demo: the first "*.S3M" in directory order, else the first "*.MOD".
std::optional<MusicFile> find_music(const Directory& dir);

class Music {
  public:
    // The music set-up: songs can be started from now on. A failure is shown on the
    // console in text mode.
    Music(Platform& platform, Console& console);
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Loads the module and hands it to a sound output of the platform; it plays from now on.
    void start_song(const FoundFile& file, ModulePlayer player);
    // The order-list position of what is being heard; 0 when nothing plays. Constant time;
    // never waits.
    std::uint16_t position() const;
    // Stops the song and the output and frees the song. Does nothing the second time.
    void shut_down();

  private:
    // `file` is the module the failure is about, for the user's English line.
    [[noreturn]] void fail(const char* text, const FoundFile& file);

    Platform& platform_;
    Console& console_;
    // The output goes first: it must stop calling the song before the song is freed.
    std::unique_ptr<SongPlayer> song_;
    std::unique_ptr<AudioOutput> output_;
    bool closed_ = false;
    ModulePlayer player_ = ModulePlayer::s3m;  // of the song last started
};

}  // namespace tk
