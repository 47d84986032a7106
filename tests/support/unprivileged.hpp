#pragma once
// Running part of a test without root's right to read and write any file: the tests run as
// root in CI, where permission bits alone would stop nothing.

#include <functional>
#include <string>
#include <utility>

namespace tk::test {

// Runs body in a child process that first gives up root's rights (to uid and gid 65534);
// body sets the exit code and returns what the child reports. Returns the exit code (-1
// when the child did not exit normally) and the report.
std::pair<int, std::string> run_unprivileged(const std::function<std::string(int&)>& body);

}  // namespace tk::test
