/*
 * Wraps the libarchive calls the archive code shares: owners that free reader and writer handles,
 * a reader limited to a fixed set of compressions and formats, and a writer set up to match a
 * reader's format and compressions. Format codes are compared after masking with
 * ARCHIVE_FORMAT_BASE_MASK, so every dialect of a format counts as that format. Utf8Names switches
 * the calling thread's character locale for as long as it lives, and member names are taken in
 * UTF-8 when libarchive provides that form.
 */
#include "archive/archive_formats.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

namespace tk {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

bool is_tar(int code) {
    // The mask drops the dialect bits, so the ustar, pax and GNU tar codes all match
    // ARCHIVE_FORMAT_TAR.
    return (code & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
}

}  // namespace

void ArchiveReadCloser::operator()(archive* a) const {
    archive_read_free(a);
}

void ArchiveWriteCloser::operator()(archive* a) const {
    archive_write_free(a);
}

Utf8Names::Utf8Names() {
    locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // When the locale cannot be made, both pointers stay null: the thread keeps its locale and the
    // destructor does nothing.
    if (utf8 == static_cast<locale_t>(nullptr)) return;
    utf8_ = utf8;
    // uselocale returns the thread's earlier locale; the destructor puts it back before freeing
    // the UTF-8 one, because a locale still in use must not be freed.
    previous_ = ::uselocale(utf8);
}

Utf8Names::~Utf8Names() {
    if (utf8_ == nullptr) return;
    ::uselocale(static_cast<locale_t>(previous_));
    ::freelocale(static_cast<locale_t>(utf8_));
}

const char* archive_member_name(archive_entry* entry) {
    // When libarchive gives no UTF-8 form, the stored bytes are used, and these may be null too.
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
    return archive_entry_pathname(entry);
}

bool is_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the count of continuation bytes; continuation bytes used as leads,
        // C0, C1 and leads above F4 get 4 and are refused. Example: for C3 A9, C3 needs one
        // follower, A9 & C0 is 80, so it passes and i moves on by 2.
        const std::size_t follow = lead < 0x80                   ? 0
                                   : lead >= 0xC2 && lead < 0xE0 ? 1
                                   : lead >= 0xE0 && lead < 0xF0 ? 2
                                   : lead >= 0xF0 && lead < 0xF5 ? 3
                                                                 : 4;
        // size - i counts the lead too, so a sequence cut off at the end, such as a lone C3 as the
        // last byte, fails.
        if (follow > 3 || text.size() - i <= follow) return false;
        for (std::size_t k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += follow + 1;
    }
    return true;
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
    // A failed open throws libarchive's own message; kReadBlock sets the size of each read of the
    // file.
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
    // Starting at ARCHIVE_FATAL makes any format outside the three branches end in the throw
    // below.
    int status = ARCHIVE_FATAL;
    if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP) {
        status = archive_write_set_format_zip(w);
    } else if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_7ZIP) {
        status = archive_write_set_format_7zip(w);
    } else if (is_tar(format)) {
        // The tar dialect read, where libarchive writes it; else the portable one.
        status = archive_write_set_format(w, format);
        // The full code, dialect bits included, is tried first; a dialect libarchive cannot write
        // falls back to restricted pax.
        if (status != ARCHIVE_OK) status = archive_write_set_format_pax_restricted(w);
    }
    if (status != ARCHIVE_OK) throw ArchiveError{"libarchive cannot write this format"};
    // The compressions in the order they were applied: the innermost first.
    for (int i = archive_filter_count(reader) - 1; i >= 0; --i) {
        const int filter = archive_filter_code(reader, i);
        // A filter coded ARCHIVE_FILTER_NONE adds no compression, so nothing is added for it.
        if (filter == ARCHIVE_FILTER_NONE) continue;
        if (archive_write_add_filter(w, filter) != ARCHIVE_OK) {
            throw ArchiveError{"libarchive cannot write this compression: " +
                               archive_error_text(w)};
        }
    }
    return writer;
}

}  // namespace tk
