#pragma once
// A 16-bit stereo PCM WAV file at the music's rate.

#include <cstdint>
#include <filesystem>

#include "output_file.hpp"

namespace tk::render {

class WavWriter {
  public:
    explicit WavWriter(const std::filesystem::path& path);
    // Interleaved stereo frames.
    void write(const std::int16_t* frames, std::size_t count);
    void write_silence(std::size_t count);
    std::uint64_t frames_written() const { return frames_; }
    // Fills in the sizes and gives the file its name.
    void finish();

  private:
    void write_header(std::uint32_t data_bytes);
    OutputFile out_;
    std::uint64_t frames_ = 0;
};

}  // namespace tk::render
