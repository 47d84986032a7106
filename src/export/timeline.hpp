#pragma once
// What the show did with each picture, noted as it ran, and the timeline written from it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/text_screen.hpp"
#include "show/observer.hpp"

namespace tk {

struct PictureRecord {
    std::string file;  // code page 437, as the directory search gave it
    std::uint8_t effect_kind = 0;
    std::uint8_t effect_param = 0;
    std::uint16_t start_position = 0;
    std::uint64_t start_refresh = 0;  // index: refresh k is index k - 1
    std::uint64_t last_refresh = 0;   // the refresh that shows its latest frame
    bool first_frame_drawn = false;
    std::optional<Ticks> ended;  // when the show saw the song move on
    std::uint64_t frames = 0;
};

class TimelineRecorder : public ShowObserver {
  public:
    void picture_started(const ShowState& s, const FoundFile& file) override;
    void frame_drawn(const ShowState& s) override;
    void picture_ended(const ShowState& s) override;

    // Events after this show time are not noted (the render stops there).
    void set_limit(Ticks limit) { limit_ = limit; }

    const std::vector<PictureRecord>& pictures() const { return pictures_; }
    std::size_t pictures_ended() const { return ended_; }

  private:
    std::vector<PictureRecord> pictures_;
    std::size_t ended_ = 0;
    Ticks limit_ = ~Ticks{0};
};

struct TimelineEnd {
    Ticks end = 0;                 // show time at which the show exited or was stopped
    std::optional<int> exit_code;  // nothing when it was stopped
    const TextScreen* text = nullptr;
};

// The timeline as JSON text, ending with a newline. A picture is on the display from the
// refresh that shows its first frame up to the refresh after the one that shows its last
// (whatever follows a picture, the blackout of the next or the text screen, waits for a
// retrace first), or up to the end. Pictures whose first frame was never shown before the
// end are left out.
std::string timeline_json(const std::vector<PictureRecord>& pictures, const TimelineEnd& end);

}  // namespace tk
