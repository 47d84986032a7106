#pragma once
// The progress line on a terminal: pictures done of all, show time, speed and, when the
// show's length is known, the time left.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/clock.hpp"

namespace tk::render {

class Progress {
  public:
    // `label` starts the line ("sound" while a video's sound is made before its pictures).
    Progress(bool enabled, std::size_t pictures, std::optional<Ticks> length = std::nullopt,
             const char* label = "");
    // Cheap to call at every refresh: the line is redrawn a few times a second.
    void update(Ticks show_time, std::size_t pictures_done) {
        if (enabled_ && ++calls_ % 32 == 0) draw(show_time, pictures_done, false);
    }
    void finish(Ticks show_time, std::size_t pictures_done);

  private:
    void draw(Ticks show_time, std::size_t pictures_done, bool final);
    bool enabled_;
    std::size_t pictures_;
    std::optional<Ticks> length_;
    const char* label_;
    std::size_t calls_ = 0;
    std::chrono::steady_clock::time_point start_, last_;
};

// "m:ss.s" of a number of seconds.
std::string minutes_seconds(double seconds);

}  // namespace tk::render
