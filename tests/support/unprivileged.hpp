#pragma once
// Running part of a test without root's right to read and write any file: the tests run as
// root in CI, where permission bits alone would stop nothing.

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace tk::test {

// The uid and gid a test gives up root's rights to.
inline constexpr unsigned kUnprivilegedId = 65534;

// Runs body in a child process that first gives up root's rights (to uid and gid 65534);
// body sets the exit code and returns what the child reports. Returns the exit code (-1
// when the child did not exit normally) and the report.
std::pair<int, std::string> run_unprivileged(const std::function<std::string(int&)>& body);

// A copy of `program` that the unprivileged user can run wherever the build tree lives (a
// home of mode 0700 hides it from everybody else): made once per test process, in a
// world-readable temporary directory removed at exit.
std::filesystem::path reachable_copy(const std::filesystem::path& program);

}  // namespace tk::test
