#include "archive/archive_formats.hpp"

#include <archive.h>

namespace tk {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

bool is_tar(int code) {
    return (code & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
}

}  // namespace

void ArchiveReadCloser::operator()(archive* a) const {
    archive_read_free(a);
}

void ArchiveWriteCloser::operator()(archive* a) const {
    archive_write_free(a);
}

std::string archive_error_text(archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr ? text : "unreadable archive";
}

ArchiveReader open_archive_reader(const std::filesystem::path& path) {
    ArchiveReader reader(archive_read_new());
    if (!reader) throw ArchiveError{"out of memory"};
    archive* a = reader.get();
    // Compressions by the library's own code; where it lacks one, libarchive may run the
    // fixed program for it, never one the archive names.
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_lzip(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_filter_compress(a);
    archive_read_support_format_zip(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_tar(a);
    if (archive_read_open_filename(a, path.c_str(), kReadBlock) != ARCHIVE_OK) {
        throw ArchiveError{archive_error_text(a)};
    }
    return reader;
}

std::string archive_format_name(int format_code) {
    switch (format_code & ARCHIVE_FORMAT_BASE_MASK) {
        case ARCHIVE_FORMAT_ZIP:
            return "zip";
        case ARCHIVE_FORMAT_7ZIP:
            return "7z";
        case ARCHIVE_FORMAT_TAR:
            return "tar";
        case ARCHIVE_FORMAT_LHA:
            return "LHA";
        case ARCHIVE_FORMAT_RAR:
        case ARCHIVE_FORMAT_RAR_V5:
            return "RAR";
        default:
            return "this kind of";
    }
}

bool archive_format_is_writable(int format_code) {
    const int base = format_code & ARCHIVE_FORMAT_BASE_MASK;
    return base == ARCHIVE_FORMAT_ZIP || base == ARCHIVE_FORMAT_7ZIP || base == ARCHIVE_FORMAT_TAR;
}

ArchiveWriter open_archive_writer_like(archive* reader) {
    ArchiveWriter writer(archive_write_new());
    if (!writer) throw ArchiveError{"out of memory"};
    archive* w = writer.get();
    const int format = archive_format(reader);
    int status = ARCHIVE_FATAL;
    if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP) {
        status = archive_write_set_format_zip(w);
    } else if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_7ZIP) {
        status = archive_write_set_format_7zip(w);
    } else if (is_tar(format)) {
        // The tar dialect read, where libarchive writes it; else the portable one.
        status = archive_write_set_format(w, format);
        if (status != ARCHIVE_OK) status = archive_write_set_format_pax_restricted(w);
    }
    if (status != ARCHIVE_OK) throw ArchiveError{"libarchive cannot write this format"};
    // The compressions in the order they were applied: the innermost first.
    for (int i = archive_filter_count(reader) - 1; i >= 0; --i) {
        const int filter = archive_filter_code(reader, i);
        if (filter == ARCHIVE_FILTER_NONE) continue;
        if (archive_write_add_filter(w, filter) != ARCHIVE_OK) {
            throw ArchiveError{"libarchive cannot write this compression: " +
                               archive_error_text(w)};
        }
    }
    return writer;
}

}  // namespace tk
