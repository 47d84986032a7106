/*
 * Translates operating-system errors into the DOS error numbers the system reports, and gives each
 * number the English meaning that is shown when no reason was recorded.
 */
#include "dos/io_status.hpp"

#include <cerrno>
#include <cstring>

namespace tk {

std::uint16_t dos_error_from_errno(int err) {
    // Any errno not listed below, including errors that arise while writing, becomes 100.
    switch (err) {
        case ENOENT:
            return kErrFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kErrPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        // A name that already exists counts as access denied, just as the permission errors do.
        case EEXIST:
            return kErrAccessDenied;
        case EMFILE:
        case ENFILE:
            return 4;  // too many open files
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return kErrDiskWriteShort;
        default:
            return 100;  // disk read error
    }
}

std::string_view dos_error_meaning(std::uint16_t code) {
    switch (code) {
        case kErrFileNotFound:
            return "file not found";
        case kErrPathNotFound:
            return "path not found";
        case 4:
            return "too many open files";
        case kErrAccessDenied:
            return "access denied";
        case 100:
            return "disk read error";
        case kErrDiskWriteShort:
            return "disk write error";
        case kErrFileNotOpen:
            return "file not open";
        default:
            return "input/output error";
    }
}

void IoStatus::fail_errno(const std::filesystem::path& path, int err) {
    fail(dos_error_from_errno(err), path, std::strerror(err));
}

std::string IoStatus::english_line() const {
    // A recorded reason takes precedence over the number's meaning: with file "A.TXT" and no
    // reason, 2 gives "A.TXT: file not found", and with no file just "file not found".
    const std::string why = reason.empty() ? std::string(dos_error_meaning(pending)) : reason;
    return file.empty() ? why : file + ": " + why;
}

}  // namespace tk
