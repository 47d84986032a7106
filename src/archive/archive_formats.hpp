#pragma once
// The archive formats a demo may come in, read through libarchive, and the ones of them
// libarchive can also write.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct archive;
struct archive_entry;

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

// A member's name as stored: in UTF-8 where the archive says what its names are (7z, zip
// with the UTF-8 flag), else the bytes themselves. Nothing when it has none.
const char* archive_member_name(archive_entry* entry);
// Whether `text` is valid UTF-8.
bool is_utf8(std::string_view text);

// While it lives, this thread's character type is UTF-8, whatever the user's locale: libarchive
// then converts the names of formats that say what they are (7z's UTF-16, zip's UTF-8 flag)
// to UTF-8 instead of failing on them in the C locale.
class Utf8Names {
  public:
    Utf8Names();
    ~Utf8Names();
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

  private:
    void* utf8_ = nullptr;      // locale_t
    void* previous_ = nullptr;  // locale_t
};

// libarchive's last error on `a`, for a message.
std::string archive_error_text(archive* a);

struct ArchiveError {
    std::string text;
};

}  // namespace tk
