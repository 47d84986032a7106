#pragma once
// Debian's ffmpeg as a child process: found on PATH, started with the descriptors it reads
// from, stopped, waited for, and what it said on its standard error.

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tk::render {

// The ffmpeg program found on PATH, or nothing.
std::optional<std::filesystem::path> find_ffmpeg();

class FfmpegProcess {
  public:
    // Starts `program` with `args` (argv[0] included). Its standard input is /dev/null, its
    // standard output `stdout_fd` (-1: /dev/null), its standard error a temporary file, and
    // inputs[i] is its descriptor 3 + i. Throws RenderError when it cannot be started.
    FfmpegProcess(std::vector<std::string> args, int stdout_fd, const std::vector<int>& inputs);
    // Kills ffmpeg if it still runs.
    ~FfmpegProcess();
    FfmpegProcess(const FfmpegProcess&) = delete;
    FfmpegProcess& operator=(const FfmpegProcess&) = delete;

    // Waits for ffmpeg to end by itself; its wait status.
    int wait();
    void kill();
    bool running() const { return pid_ > 0; }
    // The last line ffmpeg wrote on its standard error.
    std::string last_words();

  private:
    pid_t pid_ = -1;
    std::FILE* log_ = nullptr;
};

}  // namespace tk::render
