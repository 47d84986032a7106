#pragma once
// The music through the page's Web Audio context. The sound is rendered on the show's own
// thread, a little ahead of what is heard, in blocks the page schedules back to back on the
// context's clock; what is heard is read from that clock and the output's latency.

#include <cstdint>
#include <vector>

#include "platform/audio.hpp"

namespace tk {

class WebPlatform;

class WebAudioOutput : public AudioOutput {
  public:
    WebAudioOutput(WebPlatform& platform, AudioSource& source);
    ~WebAudioOutput() override;
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    std::uint64_t frames_heard() const override;

    // Renders what the page needs to keep playing until the next call.
    void feed();

  private:
    WebPlatform& platform_;
    AudioSource& source_;
    int stream_ = 0;  // the page's handle of this output
    std::uint64_t rendered_ = 0;
    mutable std::uint64_t heard_ = 0;  // never goes back, even when the page restarts it
    std::vector<std::int16_t> block_;
};

}  // namespace tk
