#include "video_encoder.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/audio.hpp"
#include "render_error.hpp"

namespace tk::render {

std::optional<std::filesystem::path> find_ffmpeg() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / "ffmpeg";
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        dirs.remove_prefix(colon + 1);
    }
}

// --- PipeQueue --------------------------------------------------------------------------

void PipeQueue::push(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (pending() == 0) {
        // Straight into the pipe as far as it takes it.
        head_ = 0;
        data_.clear();
        while (size > 0) {
            ssize_t n = ::write(fd_, bytes, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            bytes += n;
            size -= std::size_t(n);
        }
    }
    data_.insert(data_.end(), bytes, bytes + size);
}

bool PipeQueue::flush_some() {
    while (pending() > 0) {
        ssize_t n = ::write(fd_, data_.data() + head_, pending());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return false;
        head_ += std::size_t(n);
    }
    if (head_ == data_.size()) {
        data_.clear();
        head_ = 0;
    } else if (head_ > (1u << 20) && head_ > data_.size() / 2) {
        data_.erase(data_.begin(), data_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
    return true;
}

void PipeQueue::close_pipe() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// --- VideoEncoder -----------------------------------------------------------------------

namespace {

// `seekable`: ffmpeg may go back over what it wrote (an MP4 then gets its index at the
// front); else every byte is written once, in order (an MP4 in fragments).
std::vector<std::string> codec_arguments(VideoContainer container, bool seekable) {
    const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset",  "veryfast",
                                           "-crf", "18",      "-pix_fmt", "yuv420p"};
    std::vector<std::string> args;
    switch (container) {
        case VideoContainer::webm:
            args = {"-c:v",    "libvpx-vp9", "-deadline", "realtime", "-cpu-used",
                    "8",       "-row-mt",    "1",         "-crf",     "32",
                    "-b:v",    "0",          "-pix_fmt",  "yuv420p",  "-c:a",
                    "libopus", "-b:a",       "128k",      "-f",       "webm"};
            break;
        case VideoContainer::mp4:
            args = h264;
            args.insert(args.end(),
                        {"-c:a", "aac", "-b:a", "192k", "-movflags",
                         seekable ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof",
                         "-f", "mp4"});
            break;
        case VideoContainer::mkv:
            args = h264;
            args.insert(args.end(), {"-c:a", "flac", "-f", "matroska"});
            break;
    }
    return args;
}

void set_nonblocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

VideoEncoder::VideoEncoder(const std::filesystem::path& path, VideoContainer container, int width,
                           int height, FrameRate rate,
                           const volatile std::sig_atomic_t* interrupted)
    : out_(path, interrupted),
      frame_bytes_(std::size_t(width) * std::size_t(height) * 3),
      interrupted_(interrupted) {
    auto ffmpeg = find_ffmpeg();
    if (!ffmpeg) {
        throw RenderError("ffmpeg not found on PATH: --video needs it (Debian package ffmpeg)");
    }
    std::vector<std::string> args = {ffmpeg->string(),
                                     "-hide_banner",
                                     "-nostdin",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgb24",
                                     "-video_size",
                                     std::to_string(width) + "x" + std::to_string(height),
                                     "-framerate",
                                     std::to_string(rate.num) + "/" + std::to_string(rate.den),
                                     "-probesize",
                                     "32",
                                     "-analyzeduration",
                                     "0",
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
                                     "-probesize",
                                     "32",
                                     "-analyzeduration",
                                     "0",
                                     "-thread_queue_size",
                                     "64",
                                     "-i",
                                     "pipe:4",
                                     "-map",
                                     "0:v",
                                     "-map",
                                     "1:a",
                                     "-map_metadata",
                                     "-1"};
    for (std::string& a : codec_arguments(container, !out_.in_place())) {
        args.push_back(std::move(a));
    }
    args.insert(args.end(),
                {"-fflags", "+bitexact", out_.in_place() ? "pipe:1" : out_.temp_path().string()});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    log_ = std::tmpfile();
    int video_pipe[2], audio_pipe[2];
    if (log_ == nullptr || ::pipe2(video_pipe, O_CLOEXEC) != 0) {
        throw RenderError("cannot start ffmpeg: " + errno_text(errno));
    }
    if (::pipe2(audio_pipe, O_CLOEXEC) != 0) {
        ::close(video_pipe[0]);
        ::close(video_pipe[1]);
        throw RenderError("cannot start ffmpeg: " + errno_text(errno));
    }
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const int log_fd = ::fileno(log_);
    // ffmpeg opens a regular file by its name itself; it needs no descriptor of it.
    const int out_fd = out_.in_place() ? out_.descriptor() : null_fd;
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to exec. Its own process group keeps a
        // Ctrl+C at the terminal for this program, which then stops ffmpeg itself.
        ::setpgid(0, 0);
        const int v = ::fcntl(video_pipe[0], F_DUPFD, 10);
        const int a = ::fcntl(audio_pipe[0], F_DUPFD, 10);
        const int n = ::fcntl(null_fd, F_DUPFD, 10);
        const int l = ::fcntl(log_fd, F_DUPFD, 10);
        const int o = ::fcntl(out_fd, F_DUPFD, 10);
        if (v < 0 || a < 0 || n < 0 || l < 0 || o < 0) ::_exit(127);
        ::dup2(n, 0);
        ::dup2(o, 1);
        ::dup2(l, 2);
        ::dup2(v, 3);
        ::dup2(a, 4);
        ::close_range(5, ~0u, 0);
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const int fork_error = errno;
    ::close(video_pipe[0]);
    ::close(audio_pipe[0]);
    if (null_fd >= 0) ::close(null_fd);
    if (pid_ < 0) {
        ::close(video_pipe[1]);
        ::close(audio_pipe[1]);
        throw RenderError("cannot start ffmpeg: " + errno_text(fork_error));
    }
    video_ = std::make_unique<PipeQueue>(video_pipe[1]);
    audio_ = std::make_unique<PipeQueue>(audio_pipe[1]);
    for (int fd : {video_pipe[1], audio_pipe[1]}) {
        set_nonblocking(fd);
        ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);  // fewer wake-ups; the default size also works
    }
}

VideoEncoder::~VideoEncoder() {
    stop_ffmpeg();
    if (log_ != nullptr) std::fclose(log_);
}

void VideoEncoder::stop_ffmpeg() {
    if (video_) video_->close_pipe();
    if (audio_) audio_->close_pipe();
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

std::string VideoEncoder::ffmpeg_said() {
    std::string text;
    if (log_ != nullptr) {
        std::fflush(log_);
        std::rewind(log_);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, log_)) > 0) text.append(buffer, n);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    const std::size_t line = text.find_last_of('\n');
    return line == std::string::npos ? text : text.substr(line + 1);
}

void VideoEncoder::failed(const std::string& what) {
    // Let ffmpeg finish its complaint before it is read.
    if (video_) video_->close_pipe();
    if (audio_) audio_->close_pipe();
    if (pid_ > 0) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    std::string said = ffmpeg_said();
    throw RenderError("ffmpeg " + what + " writing " + out_.path().string() +
                      (said.empty() ? std::string() : ": " + said));
}

void VideoEncoder::pump(std::size_t limit) {
    // ffmpeg reads its inputs in an order of its own. Waiting is safe only while both pipes
    // have data queued: whichever it reads, it gets. With one queue empty, the show must
    // go on to make the data that ffmpeg may be waiting for.
    while (video_->pending() + audio_->pending() > limit) {
        if (limit > 0 && (video_->pending() == 0 || audio_->pending() == 0)) return;
        if (limit == 0) {
            // The end: a drained stream is closed, so that ffmpeg sees where it ends.
            if (video_->pending() == 0) video_->close_pipe();
            if (audio_->pending() == 0) audio_->close_pipe();
        }
        std::array<pollfd, 2> fds{};
        nfds_t count = 0;
        std::array<PipeQueue*, 2> queues{};
        for (PipeQueue* q : {video_.get(), audio_.get()}) {
            if (q->pending() == 0) continue;
            fds[count] = {q->fd(), POLLOUT, 0};
            queues[count++] = q;
        }
        if (::poll(fds.data(), count, -1) < 0) {
            if (errno != EINTR) failed("could not be fed");
            if (interrupted_ != nullptr && *interrupted_ != 0) throw Interrupted{};
            continue;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (!queues[i]->flush_some()) failed("stopped");
        }
    }
}

void VideoEncoder::frame(const std::uint8_t* rgb) {
    video_->push(rgb, frame_bytes_);
    ++frames_;
    pump(3 * frame_bytes_ + (1u << 20));
}

void VideoEncoder::audio(const std::int16_t* frames, std::size_t count) {
    audio_->push(frames, count * kAudioChannels * sizeof(std::int16_t));
    audio_frames_ += count;
    pump(3 * frame_bytes_ + (1u << 20));
}

void VideoEncoder::silence(std::size_t count) {
    static const std::array<std::int16_t, 4096 * kAudioChannels> zeros{};
    while (count > 0) {
        const std::size_t n = std::min<std::size_t>(count, 4096);
        audio(zeros.data(), n);
        count -= n;
    }
}

void VideoEncoder::finish() {
    pump(0);
    video_->close_pipe();
    audio_->close_pipe();
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string said = ffmpeg_said();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && said.empty()) {
            said = "could not be started";
        }
        throw RenderError("ffmpeg failed writing " + out_.path().string() +
                          (said.empty() ? std::string() : ": " + said));
    }
    out_.commit();
}

}  // namespace tk::render
