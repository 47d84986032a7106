#pragma once
// The video file: Debian's ffmpeg, started by this program, fed raw RGB frames on one pipe
// and the music as 16-bit stereo on another. ffmpeg writes a regular file under the
// output's temporary name; an output written in place (a FIFO, a device, standard output)
// it is handed as its standard output, in a form that needs no going back.

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/frame_rate.hpp"
#include "output_file.hpp"
#include "render_options.hpp"

namespace tk::render {

// The ffmpeg program found on PATH, or nothing.
std::optional<std::filesystem::path> find_ffmpeg();

// Data for one pipe that does not block the show: what the pipe cannot take yet waits here.
class PipeQueue {
  public:
    explicit PipeQueue(int fd) : fd_(fd) {}
    int fd() const { return fd_; }
    std::size_t pending() const { return data_.size() - head_; }
    void push(const void* data, std::size_t size);
    // Writes what the pipe takes now. False when the reader has gone.
    bool flush_some();
    void close_pipe();

  private:
    int fd_;
    std::vector<std::uint8_t> data_;
    std::size_t head_ = 0;
};

class VideoEncoder {
  public:
    // `interrupted` turning non-zero while the encoder waits for ffmpeg throws Interrupted.
    VideoEncoder(const std::filesystem::path& path, VideoContainer container, int width, int height,
                 FrameRate rate, const volatile std::sig_atomic_t* interrupted);
    // Stops ffmpeg and removes the partial file (not written in place) unless finish() was
    // called.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    void frame(const std::uint8_t* rgb);
    void audio(const std::int16_t* frames, std::size_t count);
    void silence(std::size_t count);
    std::uint64_t frames_written() const { return frames_; }
    std::uint64_t audio_written() const { return audio_frames_; }
    // Ends both streams, waits for ffmpeg and gives the file its name.
    void finish();

  private:
    // Keeps the queued data under `limit` bytes, waiting on whichever pipe ffmpeg reads.
    void pump(std::size_t limit);
    [[noreturn]] void failed(const std::string& what);
    std::string ffmpeg_said();
    void stop_ffmpeg();

    OutputFile out_;
    std::size_t frame_bytes_;
    pid_t pid_ = -1;
    std::unique_ptr<PipeQueue> video_, audio_;
    std::FILE* log_ = nullptr;
    std::uint64_t frames_ = 0;
    std::uint64_t audio_frames_ = 0;
    const volatile std::sig_atomic_t* interrupted_;
};

}  // namespace tk::render
