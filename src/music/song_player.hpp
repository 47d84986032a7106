#pragma once
// The playing song: renders the module for whichever audio path plays it, and notes the
// frame at which each order-list position begins, so that the show can ask which position
// is being heard.

#include <atomic>
#include <cstdint>
#include <memory>

#include "music/position_log.hpp"
#include "platform/audio.hpp"

namespace openmpt {
class module;
}

namespace tk {

class SongPlayer : public AudioSource {
  public:
    // Takes a loaded module, set to play for ever, and renders its first frame: from then
    // on order_at() names the entry the song starts at.
    explicit SongPlayer(std::unique_ptr<openmpt::module> module);
    ~SongPlayer() override;

    // Audio side.
    void render(std::int16_t* out, std::size_t frames) override;

    // Show side: the order-list position of frame `frame` (counted from the first frame
    // rendered). Exact for every frame rendered so far; later frames get the newest known.
    std::uint16_t order_at(std::uint64_t frame) const { return log_.order_at(frame); }

  private:
    // Renders in pieces so that every row change falls on the last frame of a piece: the
    // player's position then names the exact frame where the new row begins.
    void produce(std::int16_t* out, std::size_t frames);
    void read(std::int16_t* out, std::size_t frames);
    std::uint64_t tick_length() const;

    std::unique_ptr<openmpt::module> module_;
    PositionLog log_;

    std::uint64_t produced_ = 0;  // frames rendered by the module
    bool started_ = false;
    std::int32_t order_ = -1;  // of the frame rendered last
    std::int32_t row_ = -1;
    std::uint64_t tick_start_ = 0;  // first frame of the current tick, as far as known
    std::uint64_t tick_length_ = 1;
    // One frame is always rendered ahead of what has been handed out, so that the position
    // of the frame that comes next is known before it is heard.
    std::int16_t ahead_[kAudioChannels] = {};
};

}  // namespace tk
