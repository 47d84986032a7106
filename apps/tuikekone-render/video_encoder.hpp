#pragma once
// The video file: Debian's ffmpeg, started by this program, reading the whole sound from a
// file made beforehand and the pictures from a pipe, one PPM image per frame at the
// display's own size (320x200, or 720x400 for text). ffmpeg enlarges them in its filter
// chain. Writing a frame waits while the pipe is full, so no more than the pipe holds is
// ever pending, whatever the show's length. ffmpeg writes a regular file under the output's
// temporary name; an output written in place (a FIFO, a device, standard output) it is
// handed as its standard output, in a form that needs no going back.

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/display_image.hpp"
#include "export/frame_rate.hpp"
#include "ffmpeg_process.hpp"
#include "output_file.hpp"
#include "render_options.hpp"

namespace tk::render {

class VideoEncoder {
  public:
    // Opens the output; throws RenderError when it cannot be written or there is no ffmpeg.
    // `interrupted` turning non-zero while the encoder waits for ffmpeg throws Interrupted.
    VideoEncoder(const RenderOptions& options, const volatile std::sig_atomic_t* interrupted);
    // Stops ffmpeg and removes the partial file (not written in place) unless finish() was
    // called.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Starts ffmpeg with the sound, 16-bit stereo read from `sound_fd` to its end.
    void start(int sound_fd);
    void frame(const DisplayImage& image);
    std::uint64_t frames_written() const { return frames_; }
    // Ends the pictures, waits for ffmpeg and gives the file its name.
    void finish();

    // ffmpeg's command line (argv[0] included).
    std::vector<std::string> ffmpeg_arguments() const;

  private:
    void write_all(const std::uint8_t* data, std::size_t size);
    [[noreturn]] void failed(const std::string& what);

    OutputFile out_;
    std::filesystem::path ffmpeg_;
    int width_, height_;
    ScaleMode scale_;
    FrameRate rate_;
    VideoSettings codec_;
    std::unique_ptr<FfmpegProcess> process_;
    int pipe_ = -1;
    std::uint64_t frames_ = 0;
    const volatile std::sig_atomic_t* interrupted_;
};

}  // namespace tk::render
