#pragma once
// The archive formats a demo may come in, read through libarchive, and the ones of them
// libarchive can also write.

#include <filesystem>
#include <memory>
#include <string>

struct archive;

namespace tk {

// Frees a libarchive handle, reading or writing.
struct ArchiveReadCloser {
    void operator()(archive* a) const;
};
struct ArchiveWriteCloser {
    void operator()(archive* a) const;
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReadCloser>;
using ArchiveWriter = std::unique_ptr<archive, ArchiveWriteCloser>;

// A reader of `path` for the demo formats only (zip, lha/lzh, rar, 7z, tar with the usual
// compressions). Formats that pull in other files by name, as mtree does, are never
// enabled: an archive reads nothing but its own bytes. Throws ArchiveError.
ArchiveReader open_archive_reader(const std::filesystem::path& path);

// libarchive's format code of an open reader (known after its first header) as the name
// shown to the user, and whether libarchive writes that format.
std::string archive_format_name(int format_code);
bool archive_format_is_writable(int format_code);

// A writer for the format and the compressions of `reader`, which has read its first
// header. Throws ArchiveError.
ArchiveWriter open_archive_writer_like(archive* reader);

// libarchive's last error on `a`, for a message.
std::string archive_error_text(archive* a);

struct ArchiveError {
    std::string text;
};

}  // namespace tk
