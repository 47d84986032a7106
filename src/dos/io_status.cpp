#include "dos/io_status.hpp"

#include <cerrno>

namespace tk {

std::uint16_t dos_error_from_errno(int err) {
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

}  // namespace tk
