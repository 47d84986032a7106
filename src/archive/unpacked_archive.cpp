/*
 * Unpacks an archive into a new directory made by mkdtemp under temp_parent and named with this
 * process's ID, after removing such directories left by processes that no longer exist. unpack
 * reads each header in turn, checks its name part by part, makes folders and regular files below
 * root_, skips links and other types, and records files_ and folders_ with their stored names,
 * counting members and bytes against the limits. choose_folder then picks the folder shown and its
 * listing, and member_of and member_for_new use the same depth to map real names back to stored
 * ones. A failure in the constructor removes the directory before the error goes on.
 */
#include "archive/unpacked_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "archive/archive_formats.hpp"
#include "platform/cp437.hpp"

namespace tk {
namespace {

constexpr std::size_t kCopyBlock = 64 * 1024;

// The name as a file of a directory would have it: UTF-8 as it is, other bytes (the names
// DOS archivers stored) read as code page 437.
std::string real_name(std::string_view stored) {
    // Each name part is judged on its own, so one part may stay UTF-8 while another is converted.
    return is_utf8(stored) ? std::string(stored) : cp437::to_utf8(stored);
}

// The parts of a member's name below the archive's top, or an error for one that leads
// out of it.
std::vector<std::string> name_parts(std::string_view stored) {
    if (stored.empty()) throw ArchiveError{"a member without a name"};
    if (stored.front() == '/') {
        throw ArchiveError{"the member '" + std::string(stored) + "' has an absolute name"};
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets the part after the last slash be looked at too; empty and "." parts are dropped.
    // Example: "./demo//a.mod" gives {"demo", "a.mod"}, "dir/" gives {"dir"} and "./" gives none.
    while (start <= stored.size()) {
        std::size_t end = stored.find('/', start);
        if (end == std::string_view::npos) end = stored.size();
        const std::string_view part = stored.substr(start, end - start);
        // A ".." part anywhere refuses the name, even one such as "a/../b" that would stay inside.
        if (part == "..") {
            throw ArchiveError{"the member '" + std::string(stored) +
                               "' leads outside the archive"};
        }
        if (!part.empty() && part != ".") parts.push_back(real_name(part));
        start = end + 1;
    }
    return parts;
}

std::filesystem::path joined(const std::filesystem::path& root,
                             const std::vector<std::string>& parts, std::size_t count) {
    std::filesystem::path path = root;
    for (std::size_t i = 0; i < count; ++i) path /= parts[i];
    return path;
}

// The folders down to parts[count - 1], made where missing. Nothing here is a link: the
// private directory holds only what this code made.
void make_folders(const std::filesystem::path& root, const std::vector<std::string>& parts,
                  std::size_t count) {
    for (std::size_t i = 1; i <= count; ++i) {
        const std::filesystem::path path = joined(root, parts, i);
        // Each level is made 0700; an existing one is accepted only when lstat, which does not
        // follow a link, finds a directory.
        if (::mkdir(path.c_str(), 0700) == 0) continue;
        struct stat st {};
        if (errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        throw ArchiveError{"cannot unpack '" + path.filename().string() +
                           "': " + std::strerror(errno)};
    }
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ArchiveError{std::string("cannot unpack: ") + std::strerror(errno)};
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::string too_large(const ArchiveLimits& limits) {
    // Shown in whole MiB: the default 256 << 20 bytes prints as 256.
    return "unpacks to more than " + std::to_string(limits.max_bytes >> 20) +
           " MiB, too much for a demo";
}

constexpr std::string_view kPrivatePrefix = "tuikekone-";

// The private directories that runs killed before they could clean up left behind: named
// for a process of this user that no longer exists.
void remove_leftovers(const std::filesystem::path& temp_parent) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(temp_parent, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kPrivatePrefix)) continue;
        // The ID lies between the prefix and the next dash. Example: "tuikekone-4242-ab12Cd" gives
        // 4242.
        const std::size_t dash = name.find('-', kPrivatePrefix.size());
        if (dash == std::string::npos) continue;
        const std::string pid_text =
            name.substr(kPrivatePrefix.size(), dash - kPrivatePrefix.size());
        // Nine digits at most keep the number below 2^31 for the conversion below.
        if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos ||
            pid_text.size() > 9) {
            continue;
        }
        struct stat st {};
        // lstat keeps a link from being followed; only directories owned by this user are
        // candidates.
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid()) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(pid_text));
        // Removed only when kill reports no such process; EPERM means one exists under another
        // user, so the directory stays. This process's own directory is never a candidate, as its
        // ID is alive.
        if (::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
    }
}

}  // namespace

UnpackedArchive::UnpackedArchive(const std::filesystem::path& archive_path,
                                 const std::filesystem::path& temp_parent, ArchiveLimits limits) {
    remove_leftovers(temp_parent);
    std::string pattern =
        (temp_parent / (std::string(kPrivatePrefix) + std::to_string(::getpid()) + "-XXXXXX"))
            .string();
    // mkdtemp makes the directory with mode 0700 and fills in the XXXXXX in place.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw ArchiveError{"cannot make a directory to unpack into: " +
                           std::string(std::strerror(errno))};
    }
    root_ = pattern;
    // The destructor does not run when the constructor throws, so the directory is removed here
    // before the error is passed on.
    try {
        unpack(archive_path, limits);
        choose_folder();
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        throw;
    }
}

UnpackedArchive::~UnpackedArchive() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void UnpackedArchive::unpack(const std::filesystem::path& archive_path,
                             const ArchiveLimits& limits) {
    const Utf8Names names;
    ArchiveReader reader = open_archive_reader(archive_path);
    archive* a = reader.get();
    std::uint64_t unpacked = 0;
    std::uint32_t entries = 0;
    std::vector<char> block(kCopyBlock);
    archive_entry* entry = nullptr;
    int status;
    while ((status = archive_read_next_header(a, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        // Set from each header, since libarchive knows the format only once one is read.
        format_ = archive_format(a);
        if (++entries > limits.max_entries) {
            throw ArchiveError{"holds more than " + std::to_string(limits.max_entries) +
                               " members, too many for a demo"};
        }
        const char* stored = archive_member_name(entry);
        if (stored == nullptr) throw ArchiveError{"a member without a name"};
        std::vector<std::string> parts = name_parts(stored);
        if (parts.empty()) continue;
        const mode_t type = archive_entry_filetype(entry);
        // Hard and symbolic links are recorded by stored name and never made on disk.
        if (archive_entry_hardlink(entry) != nullptr || type == AE_IFLNK) {
            links_left_out_.emplace_back(stored);
            continue;
        }
        if (type == AE_IFDIR) {
            make_folders(root_, parts, parts.size());
            folders_.push_back(std::move(parts));
            continue;
        }
        if (type != AE_IFREG) continue;  // devices and pipes are no part of a demo
        if (archive_entry_size_is_set(entry) &&
            static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.max_bytes - unpacked) {
            throw ArchiveError{too_large(limits)};
        }
        make_folders(root_, parts, parts.size() - 1);
        const std::filesystem::path path = joined(root_, parts, parts.size());
        // O_NOFOLLOW refuses a link as the last part; O_TRUNC lets a later member of the same name
        // overwrite an earlier one, and both stay in files_.
        Descriptor file(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() < 0) {
            throw ArchiveError{"cannot unpack '" + std::string(stored) +
                               "': " + std::strerror(errno)};
        }
        for (;;) {
            const la_ssize_t n = archive_read_data(a, block.data(), block.size());
            if (n < 0) {
                throw ArchiveError{"'" + std::string(stored) + "': " + archive_error_text(a)};
            }
            if (n == 0) break;
            // Counted as it comes, whatever the header said.
            unpacked += static_cast<std::uint64_t>(n);
            // The header's size may be absent or wrong, so this count is what bounds the bytes
            // written.
            if (unpacked > limits.max_bytes) throw ArchiveError{too_large(limits)};
            write_all(file.get(), block.data(), static_cast<std::size_t>(n));
        }
        files_.push_back({std::move(parts), stored});
    }
    if (status != ARCHIVE_EOF) throw ArchiveError{archive_error_text(a)};
    // With no header read, format_ is still 0, so the reader is asked once more after the end.
    if (format_ == 0) format_ = archive_format(a);
}

void UnpackedArchive::choose_folder() {
    std::set<std::string> tops;
    bool top_is_folder = !folders_.empty();
    bool top_has_files = false;
    for (const auto& parts : folders_) tops.insert(parts.front());
    for (const Unpacked& file : files_) {
        tops.insert(file.parts.front());
        if (file.parts.size() == 1) top_has_files = true;
    }
    // One distinct top name with no file directly at the top makes that name the folder. Example:
    // "demo/", "demo/a.mod" and "demo/b.gif" give top_ "demo" and listing {a.mod, b.gif}; adding
    // "readme.txt" leaves top_ empty and the listing {readme.txt}.
    if (tops.size() == 1 && !top_has_files && (top_is_folder || !files_.empty())) {
        top_ = *tops.begin();
    }
    folder_ = top_.empty() ? root_ : root_ / top_;
    const std::size_t depth = top_.empty() ? 1 : 2;
    for (const Unpacked& file : files_) {
        if (file.parts.size() != depth) continue;
        // Duplicate members give one listing entry, at the place of the first.
        if (std::find(listing_.begin(), listing_.end(), file.parts.back()) == listing_.end()) {
            listing_.push_back(file.parts.back());
        }
    }
}

std::optional<std::string> UnpackedArchive::member_of(const std::string& name) const {
    const std::size_t depth = top_.empty() ? 1 : 2;
    for (const Unpacked& file : files_) {
        // With duplicates, the first stored name is returned.
        if (file.parts.size() == depth && file.parts.back() == name) return file.member;
    }
    return std::nullopt;
}

std::string UnpackedArchive::member_for_new(const std::string& name) const {
    if (top_.empty()) return name;
    // Under the folder's name as the archive stored it.
    for (const Unpacked& file : files_) {
        if (file.parts.size() > 1) {
            const std::string& stored = file.member;
            // Leading dots and slashes are skipped to find the slash that ends the folder's name;
            // the prefix keeps the bytes as stored. Example: "./Demo/a.mod" gives "./Demo/"
            // followed by name.
            const std::size_t start = stored.find_first_not_of("./");
            const std::size_t slash = stored.find('/', start == std::string::npos ? 0 : start);
            if (slash != std::string::npos) return stored.substr(0, slash + 1) + name;
        }
    }
    // Reached when no file lies below the folder, as when only folders were stored; the real name
    // is used then.
    return top_ + "/" + name;
}

}  // namespace tk
