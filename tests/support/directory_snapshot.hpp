#pragma once
// What a directory holds, to see that a run changed nothing it should not have.

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace tk::test {

// Every entry below the directory (its path relative to it) with its type and permissions,
// size, modification time and, for a regular file, a hash of its bytes. Links are not
// followed.
struct DirectorySnapshot {
    std::map<std::string, std::string> entries;
    bool operator==(const DirectorySnapshot&) const = default;
};

DirectorySnapshot directory_snapshot(const std::filesystem::path& dir);

// One entry a line, for failure messages.
std::ostream& operator<<(std::ostream& os, const DirectorySnapshot& snapshot);

}  // namespace tk::test
