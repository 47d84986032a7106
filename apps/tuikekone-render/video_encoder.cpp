#include "video_encoder.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/audio.hpp"
#include "render_error.hpp"
#include "video_codec.hpp"

namespace tk::render {

VideoEncoder::VideoEncoder(const RenderOptions& o, const volatile std::sig_atomic_t* interrupted)
    : out_(*o.video, interrupted),
      width_(o.width),
      height_(o.height),
      scale_(o.scale),
      rate_(o.fps),
      codec_(o.codec),
      interrupted_(interrupted) {
    auto ffmpeg = find_ffmpeg();
    if (!ffmpeg) {
        throw RenderError("ffmpeg not found on PATH: --video needs it (Debian package ffmpeg)");
    }
    ffmpeg_ = *ffmpeg;
}

VideoEncoder::~VideoEncoder() {
    if (pipe_ >= 0) ::close(pipe_);
}

std::vector<std::string> VideoEncoder::ffmpeg_arguments() const {
    const std::string rate = std::to_string(rate_.num) + "/" + std::to_string(rate_.den);
    std::vector<std::string> args = {
        // The pictures on descriptor 3, a PPM image each, whose size may change from one to
        // the next; the sound on descriptor 4.
        ffmpeg_.string(),
        "-hide_banner",
        "-nostdin",
        "-loglevel",
        "error",
        "-y",
        "-f",
        "ppm_pipe",
        "-framerate",
        rate,
        "-thread_queue_size",
        "8",
        "-i",
        "pipe:3",
        "-f",
        "s16le",
        "-ar",
        std::to_string(kAudioRate),
        "-ac",
        std::to_string(kAudioChannels),
        "-i",
        "pipe:4",
        "-map",
        "0:v",
        "-map",
        "1:a",
        "-map_metadata",
        "-1",
        "-vf",
        video_filter(width_, height_, scale_, video_pixels(codec_))};
    for (std::string& a : codec_arguments(codec_, !out_.in_place())) args.push_back(std::move(a));
    args.insert(args.end(),
                {"-fflags", "+bitexact", out_.in_place() ? "pipe:1" : out_.temp_path().string()});
    return args;
}

void VideoEncoder::start(int sound_fd) {
    int pictures[2];
    if (::pipe2(pictures, O_CLOEXEC) != 0) {
        throw RenderError("cannot start ffmpeg: " + errno_text(errno));
    }
    // ffmpeg opens a regular file by its name itself; it needs no descriptor of it.
    try {
        process_ = std::make_unique<FfmpegProcess>(ffmpeg_arguments(),
                                                   out_.in_place() ? out_.descriptor() : -1,
                                                   std::vector<int>{pictures[0], sound_fd});
    } catch (...) {
        ::close(pictures[0]);
        ::close(pictures[1]);
        throw;
    }
    ::close(pictures[0]);
    pipe_ = pictures[1];
    // Never blocked for good: waiting polls, so that an interruption is seen.
    ::fcntl(pipe_, F_SETFL, ::fcntl(pipe_, F_GETFL) | O_NONBLOCK);
    // Room for a few frames, the most that ever waits: fewer wake-ups on both sides than
    // the default 64 KiB (which also works, if the system refuses more).
    ::fcntl(pipe_, F_SETPIPE_SZ, 1 << 20);
}

void VideoEncoder::failed(const std::string& what) {
    // Let ffmpeg finish its complaint before it is read.
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
    process_->wait();
    const std::string said = process_->last_words();
    throw RenderError("ffmpeg " + what + " writing " + out_.path().string() +
                      (said.empty() ? std::string() : ": " + said));
}

void VideoEncoder::write_all(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(pipe_, data, size);
        if (n > 0) {
            data += n;
            size -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) failed("stopped");
        if (interrupted_ != nullptr && *interrupted_ != 0) throw Interrupted{};
        pollfd fd = {pipe_, POLLOUT, 0};
        ::poll(&fd, 1, 250);
    }
}

void VideoEncoder::frame(const DisplayImage& image) {
    const std::string header =
        "P6\n" + std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n255\n";
    write_all(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
    write_all(image.rgb(), image.bytes());
    ++frames_;
}

void VideoEncoder::finish() {
    ::close(pipe_);
    pipe_ = -1;
    const int status = process_->wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string said = process_->last_words();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && said.empty()) {
            said = "could not be started";
        }
        throw RenderError("ffmpeg failed writing " + out_.path().string() +
                          (said.empty() ? std::string() : ": " + said));
    }
    out_.commit();
}

}  // namespace tk::render
