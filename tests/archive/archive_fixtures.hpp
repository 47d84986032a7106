#pragma once
// Archives for the tests: written member by member with libarchive (any name, links, any
// order), or by Debian's own archivers from a directory.

#include <filesystem>
#include <string>
#include <vector>

namespace tk::test {

struct Member {
    enum class Kind { file, folder, symlink, hardlink };
    std::string name;
    std::string content;  // for a link: what it points to
    Kind kind = Kind::file;
};

enum class ArchiveKind { zip, sevenzip, tar_gz };

// Writes the members in this order.
void write_archive(const std::filesystem::path& path, ArchiveKind kind,
                   const std::vector<Member>& members);
// The regular files of an archive with their content, in its order.
std::vector<Member> read_archive(const std::filesystem::path& path);

// Runs an archiver in `dir` (a guard against a hang only); true when it succeeded.
bool run_archiver(const std::vector<std::string>& argv, const std::filesystem::path& dir);

}  // namespace tk::test
