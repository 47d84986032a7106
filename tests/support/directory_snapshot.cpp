/*
 * Records every entry below a directory as one line of mode, size, modification time and, for a
 * regular file, a hash of its bytes, keyed by its path relative to the directory. Two snapshots
 * are equal only when none of these changed, and the stream operator prints one entry a line.
 */
#include "support/directory_snapshot.hpp"

#include <sys/stat.h>

#include <functional>

#include "support/temp_dir.hpp"

namespace tk::test {

DirectorySnapshot directory_snapshot(const std::filesystem::path& dir) {
    DirectorySnapshot snapshot;
    std::error_code ec;
    // Errors go into ec instead of being thrown, so a directory that cannot be opened yields no
    // entries.
    for (auto it = std::filesystem::recursive_directory_iterator(
             dir, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st {};
        // lstat records a symbolic link as itself, not its target; an entry that cannot be
        // examined is left out.
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        std::string entry = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                            std::to_string(st.st_mtim.tv_sec) + "." +
                            std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode)) {
            // The content hash catches a change that keeps size and time; std::hash values mean
            // something only within one process.
            entry += " " + std::to_string(std::hash<std::string>{}(read_file(it->path())));
        }
        snapshot.entries[it->path().lexically_relative(dir).string()] = entry;
    }
    return snapshot;
}

std::ostream& operator<<(std::ostream& os, const DirectorySnapshot& snapshot) {
    for (const auto& [name, entry] : snapshot.entries) os << name << ' ' << entry << '\n';
    return os;
}

}  // namespace tk::test
