#pragma once
// The music as one run of the show holds it: the song being played and the sound output
// that plays it.

#include <cstdint>
#include <memory>

#include "music/song_player.hpp"
#include "platform/audio.hpp"

namespace tk {

class Platform;

class MusicSystem {
  public:
    MusicSystem() = default;
    ~MusicSystem() { close(); }
    MusicSystem(const MusicSystem&) = delete;
    MusicSystem& operator=(const MusicSystem&) = delete;

    // Hands the song to a sound output of the platform; it plays from now on.
    void play(Platform& platform, std::unique_ptr<SongPlayer> song);
    bool song_started() const { return song_ != nullptr; }
    bool closed() const { return closed_; }
    // The order-list position of what is being heard; 0 when nothing plays.
    std::uint16_t position() const;
    // Stops the song and the output, frees the song. Does nothing the second time.
    void close();

  private:
    // The output goes first: it must stop calling the song before the song is freed.
    std::unique_ptr<SongPlayer> song_;
    std::unique_ptr<AudioOutput> output_;
    bool closed_ = false;
};

}  // namespace tk
