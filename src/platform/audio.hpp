#pragma once
// The audio path as the show's music sees it: a source that renders sound on demand and an
// output that plays it and tells how far playback has got.

#include <cstddef>
#include <cstdint>

namespace tk {

inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;

// The sound frames that fit in `count` units of time, `per_second` of them to a second,
// rounded down; split so that no product overflows for any run shorter than ages.
inline constexpr std::uint64_t audio_frames_in(std::uint64_t count, std::uint64_t per_second) {
    return count / per_second * kAudioRate + count % per_second * kAudioRate / per_second;
}

class AudioSource {
  public:
    virtual ~AudioSource() = default;
    // Fills `frames` frames of interleaved stereo 16-bit samples. Called by whichever path
    // plays the sound: the sound device's thread, a silent pacer thread, or the headless
    // clock on the show's own thread. Never called from two threads at once.
    virtual void render(std::int16_t* out, std::size_t frames) = 0;
};

class AudioOutput {
  public:
    // Destroying the output stops it; render() is never called again afterwards.
    virtual ~AudioOutput() = default;
    // Index of the frame leaving the speaker at this instant, counted from the first frame
    // rendered. Safe to call from the show's thread at any time; never blocks.
    virtual std::uint64_t frames_heard() const = 0;
};

}  // namespace tk
