/*
 * Gives one member of an archive new content by streaming every header and member through a
 * libarchive reader into a writer of the same format and compressions, aimed at a temporary file
 * beside the archive. The first header must be read before the format can be checked and the
 * writer made, so its status is kept and feeds the copy loop. A matching regular member is written
 * from the given bytes, and a name that never matched is appended. Only after the writer closes
 * does NewCopy sync, set the mode and rename; a throw before that leaves the temporary file to its
 * destructor to unlink.
 */
#include "archive/member_replacement.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "archive/archive_formats.hpp"

namespace tk {
namespace {

constexpr std::size_t kCopyBlock = 64 * 1024;

std::string system_error(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The new copy beside the archive until it takes the archive's name; removed when it
// never does.
class NewCopy {
  public:
    explicit NewCopy(const std::filesystem::path& archive) {
        std::string pattern =
            (archive.parent_path() / ("." + archive.filename().string() + ".tmp-XXXXXX")).string();
        // mkostemp fills in the XXXXXX in place and makes the file 0600; in the archive's own
        // directory it is on the same file system, which rename needs.
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) throw ArchiveError{system_error("cannot write a new copy beside it")};
        path_ = pattern;
    }
    ~NewCopy() {
        if (fd_ >= 0) ::close(fd_);
        // path_ is cleared once the rename is done, so only a copy that never took the archive's
        // name is unlinked.
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    NewCopy(const NewCopy&) = delete;
    NewCopy& operator=(const NewCopy&) = delete;
    int fd() const { return fd_; }

    void take_name_of(const std::filesystem::path& archive, mode_t mode) {
        // EINVAL and EROFS come from files that cannot be synced, not from data that failed to
        // reach the disk, so they are passed over.
        if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
            throw ArchiveError{system_error("cannot write the new copy")};
        }
        if (::fchmod(fd_, mode) != 0) throw ArchiveError{system_error("cannot write the new copy")};
        if (::rename(path_.c_str(), archive.c_str()) != 0) {
            throw ArchiveError{system_error("cannot replace the archive")};
        }
        path_.clear();
    }

  private:
    int fd_ = -1;
    std::filesystem::path path_;
};

struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

void check(archive* w, int status) {
    // Statuses below ARCHIVE_WARN are failures; a warning lets the copy go on.
    if (status < ARCHIVE_WARN)
        throw ArchiveError{"cannot write the new copy: " + archive_error_text(w)};
}

void write_data(archive* w, std::string_view bytes) {
    while (!bytes.empty()) {
        const la_ssize_t n = archive_write_data(w, bytes.data(), bytes.size());
        // archive_write_data may take fewer bytes than offered, so the rest is sent again; zero or
        // less throws rather than loop forever.
        if (n <= 0) throw ArchiveError{"cannot write the new copy: " + archive_error_text(w)};
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void write_member(archive* w, archive_entry* entry, std::string_view bytes) {
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_mtime(entry, std::time(nullptr), 0);
    check(w, archive_write_header(w, entry));
    write_data(w, bytes);
}

}  // namespace

void replace_archive_member(const std::filesystem::path& archive_path, const std::string& member,
                            std::string_view bytes, ArchiveLimits limits) {
    // A link to the archive: the archive it names is the one rewritten.
    std::error_code ec;
    // canonical follows links, so the rename replaces the file a link names and the link stays a
    // link.
    const std::filesystem::path target = std::filesystem::canonical(archive_path, ec);
    if (ec) throw ArchiveError{ec.message()};
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) throw ArchiveError{system_error("cannot read it")};

    const Utf8Names names;
    ArchiveReader reader = open_archive_reader(target);
    archive* r = reader.get();
    archive_entry* entry = nullptr;
    // The format is known only once a header is read; this status becomes the loop's first step.
    int status = archive_read_next_header(r, &entry);
    if (!archive_format_is_writable(archive_format(r))) {
        throw ArchiveError{"libarchive cannot write " + archive_format_name(archive_format(r)) +
                           " archives"};
    }
    NewCopy copy(target);
    ArchiveWriter writer = open_archive_writer_like(r);
    archive* w = writer.get();
    if (archive_write_open_fd(w, copy.fd()) != ARCHIVE_OK) {
        throw ArchiveError{"cannot write the new copy: " + archive_error_text(w)};
    }

    bool replaced = false;
    // Counts only bytes copied from other members; the new content is not held to max_bytes.
    std::uint64_t copied = 0;
    std::vector<char> block(kCopyBlock);
    std::uint32_t entries = 0;
    for (; status == ARCHIVE_OK || status == ARCHIVE_WARN;
         status = archive_read_next_header(r, &entry)) {
        if (++entries > limits.max_entries) throw ArchiveError{"too many members"};
        const char* name = archive_member_name(entry);
        // Only regular files match; every regular member of that name is replaced, and a folder or
        // link of the name is copied unchanged.
        if (name != nullptr && member == name && archive_entry_filetype(entry) == AE_IFREG) {
            // A clone is changed so the reader's entry stays as read; the old data is never read,
            // and the next header call moves past it.
            std::unique_ptr<archive_entry, EntryFree> changed(archive_entry_clone(entry));
            write_member(w, changed.get(), bytes);
            replaced = true;
            continue;
        }
        check(w, archive_write_header(w, entry));
        for (;;) {
            const la_ssize_t n = archive_read_data(r, block.data(), block.size());
            if (n < 0) throw ArchiveError{archive_error_text(r)};
            if (n == 0) break;
            copied += static_cast<std::uint64_t>(n);
            // Checked before the block is written, so at most max_bytes of copied data go out.
            if (copied > limits.max_bytes) throw ArchiveError{"unpacks to too much"};
            write_data(w, std::string_view(block.data(), static_cast<std::size_t>(n)));
        }
    }
    // The loop stops on EOF or on an error; only EOF means every member was copied.
    if (status != ARCHIVE_EOF) throw ArchiveError{archive_error_text(r)};
    if (!replaced) {
        std::unique_ptr<archive_entry, EntryFree> added(archive_entry_new());
        if (is_utf8(member)) {
            archive_entry_set_pathname_utf8(added.get(), member.c_str());
        } else {
            archive_entry_set_pathname(added.get(), member.c_str());
        }
        archive_entry_set_filetype(added.get(), AE_IFREG);
        archive_entry_set_perm(added.get(), 0644);
        write_member(w, added.get(), bytes);
    }
    // Closing writes the archive's end, so the copy is complete only once this succeeds.
    if (archive_write_close(w) != ARCHIVE_OK) {
        throw ArchiveError{"cannot write the new copy: " + archive_error_text(w)};
    }
    copy.take_name_of(target, st.st_mode & 07777);
}

}  // namespace tk
