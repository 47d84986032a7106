#pragma once
// A 16-bit stereo PCM WAV file at the music's rate. Written in place (a FIFO, standard
// output), its header cannot be filled in at the end: its sizes are then FFFFFFFFh, which
// readers take as "up to the end of the stream", as for any WAV written to a pipe.

#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "output_file.hpp"

namespace tk::render {

class WavWriter {
  public:
    explicit WavWriter(const std::filesystem::path& path,
                       const volatile std::sig_atomic_t* interrupted = nullptr);
    // Interleaved stereo frames.
    void write(const std::int16_t* frames, std::size_t count);
    void write_silence(std::size_t count);
    std::uint64_t frames_written() const { return frames_; }
    // Fills in the sizes where it can and gives the file its name.
    void finish();

  private:
    // The sizes unknown when `data_bytes` is nothing.
    static std::array<std::uint8_t, 44> header(std::optional<std::uint32_t> data_bytes);
    OutputFile out_;
    std::uint64_t frames_ = 0;
};

}  // namespace tk::render
