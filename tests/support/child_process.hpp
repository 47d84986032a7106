#pragma once
// A program started by a test in a process of its own: working directory, environment
// changes, standard input from a pipe the test holds, standard output and error to files.
// Its process group is killed when the test leaves it running.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tk::test {

// Variables to set; a value of nullopt removes the variable.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Who the program runs as: the test's own user, or (when that is root) uid and gid 65534,
// to whom permission bits apply. An unprivileged program must be reachable for that user
// (see reachable_copy).
enum class RunAs { caller, unprivileged };

class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                 const EnvironmentChanges& env, RunAs run_as = RunAs::caller);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code, or -1 when a signal ended it; nothing when it is still running after
    // `limit`, which only guards against a hang.
    std::optional<int> wait(std::chrono::milliseconds limit);
    // The same as the raw wait status, which tells a signal's end apart (WIFSIGNALED).
    std::optional<int> wait_status(std::chrono::milliseconds limit);
    pid_t pid() const { return pid_; }
    bool running();
    void signal(int number) const;
    // Ends standard input: a program reading it sees the end of the file.
    void close_input();

    std::string out() const { return read_file(output_.path() / "stdout"); }
    std::string err() const { return read_file(output_.path() / "stderr"); }

  private:
    TempDir output_;
    pid_t pid_ = -1;
    int input_ = -1;
    std::optional<int> status_;
};

// The program's path when it is found in PATH.
std::optional<std::filesystem::path> find_in_path(const std::string& program);

}  // namespace tk::test
