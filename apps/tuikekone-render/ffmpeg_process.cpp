/*
 * Finds an executable ffmpeg on PATH and runs it as a child process whose standard streams and
 * extra descriptors are set by the caller. The constructor forks, and the child moves descriptors
 * into place and execs, while the parent keeps the pid and a temporary file that receives the
 * child's standard error. wait() and kill() reap the child and set the pid to -1, so the
 * destructor's kill() does nothing for a child already reaped. last_words() reads that temporary
 * file back.
 */
#include "ffmpeg_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "render_error.hpp"

namespace tk::render {

std::optional<std::filesystem::path> find_ffmpeg() {
    const char* path = std::getenv("PATH");
    // With PATH unset, only /usr/bin and /bin are searched.
    std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        // An empty PATH element means the current directory: in "/usr/bin::/bin" the middle
        // element gives "./ffmpeg".
        std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / "ffmpeg";
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        // The last element has no colon after it, so it is tried before the search ends.
        if (colon == std::string_view::npos) return std::nullopt;
        dirs.remove_prefix(colon + 1);
    }
}

namespace {

// In the child between fork and exec: only async-signal-safe calls. Every descriptor is
// first moved above the ones being set, so that none is overwritten before it is copied.
[[noreturn]] void exec_child(char* const* argv, int null_fd, int out_fd, int log_fd,
                             const std::vector<int>& inputs) {
    // Its own process group keeps a Ctrl+C at the terminal for this program, which then
    // stops ffmpeg itself.
    ::setpgid(0, 0);
    // With 2 inputs the floor is 5, so every copy lands at 5 or above, clear of the targets 0 to
    // 4.
    const int floor = 3 + int(inputs.size());
    const int n = ::fcntl(null_fd, F_DUPFD, floor);
    const int o = ::fcntl(out_fd, F_DUPFD, floor);
    const int l = ::fcntl(log_fd, F_DUPFD, floor);
    if (n < 0 || o < 0 || l < 0) ::_exit(127);
    int moved[8];
    for (std::size_t i = 0; i < inputs.size() && i < 8; ++i) {
        moved[i] = ::fcntl(inputs[i], F_DUPFD, floor);
        if (moved[i] < 0) ::_exit(127);
    }
    ::dup2(n, 0);
    ::dup2(o, 1);
    ::dup2(l, 2);
    // close_range then closes everything from the floor up, which drops the temporary copies and
    // any other inherited descriptor.
    for (std::size_t i = 0; i < inputs.size() && i < 8; ++i) ::dup2(moved[i], 3 + int(i));
    ::close_range(unsigned(floor), ~0u, 0);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::execv(argv[0], argv);
    ::_exit(127);
}

}  // namespace

FfmpegProcess::FfmpegProcess(std::vector<std::string> args, int stdout_fd,
                             const std::vector<int>& inputs) {
    // The pointers lead into the strings of `args`, which is a parameter that lives until the
    // child calls execv.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    log_ = std::tmpfile();
    // The copies that dup2 makes in the child do not carry close-on-exec, so only this original is
    // shut at exec.
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (log_ == nullptr || null_fd < 0) {
        const int error = errno;
        if (null_fd >= 0) ::close(null_fd);
        throw RenderError("cannot start ffmpeg: " + errno_text(error));
    }
    const int out_fd = stdout_fd >= 0 ? stdout_fd : null_fd;
    pid_ = ::fork();
    // exec_child never returns, so only the parent runs the lines below.
    if (pid_ == 0) exec_child(argv.data(), null_fd, out_fd, ::fileno(log_), inputs);
    // errno is saved before close() can change it.
    const int fork_error = errno;
    ::close(null_fd);
    if (pid_ < 0) throw RenderError("cannot start ffmpeg: " + errno_text(fork_error));
}

FfmpegProcess::~FfmpegProcess() {
    kill();
    if (log_ != nullptr) std::fclose(log_);
}

int FfmpegProcess::wait() {
    int status = 0;
    // Only EINTR restarts the wait; any other error leaves status at 0.
    while (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // running() now reports false, and a later kill() or wait() does nothing.
    pid_ = -1;
    return status;
}

void FfmpegProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
}

// The child wrote through its own descriptor, so the stream is rewound and read from the start.
std::string FfmpegProcess::last_words() {
    std::string text;
    if (log_ != nullptr) {
        std::fflush(log_);
        std::rewind(log_);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, log_)) > 0) text.append(buffer, n);
    }
    // Trailing newlines, carriage returns and spaces go first: "a\nb\n\n" becomes "a\nb", whose
    // last line is "b".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    const std::size_t line = text.find_last_of('\n');
    return line == std::string::npos ? text : text.substr(line + 1);
}

}  // namespace tk::render
