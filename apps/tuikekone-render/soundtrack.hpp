#pragma once
// The whole sound of a video, rendered before its pictures and kept in an unnamed temporary
// file (16-bit stereo, interleaved), which ffmpeg then reads at its own pace. With the sound
// already there, the pictures are the only stream fed while the show runs, and feeding them
// can simply wait for ffmpeg.

#include <cstdint>
#include <cstdio>

namespace tk::render {

class Soundtrack {
  public:
    Soundtrack();  // throws RenderError when no temporary file can be made
    ~Soundtrack();
    Soundtrack(const Soundtrack&) = delete;
    Soundtrack& operator=(const Soundtrack&) = delete;

    void write(const std::int16_t* frames, std::size_t count);
    // Silence up to `frames` frames in all.
    void pad_to(std::uint64_t frames);
    std::uint64_t frames() const { return frames_; }
    // The file, flushed and wound back to its start, for a reader to inherit.
    int rewound_descriptor();

  private:
    std::FILE* file_;
    std::uint64_t frames_ = 0;
};

}  // namespace tk::render
