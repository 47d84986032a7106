#pragma once

#include <cstdint>

namespace tk {

// DOS error numbers the system reports.
inline constexpr std::uint16_t kErrFileNotFound = 2;
inline constexpr std::uint16_t kErrPathNotFound = 3;
inline constexpr std::uint16_t kErrAccessDenied = 5;
inline constexpr std::uint16_t kErrDiskWriteShort = 101;
inline constexpr std::uint16_t kErrFileNotOpen = 103;

// The one pending I/O error that every file and console operation shares. While it is not
// 0, reads and writes do nothing; opening and closing are still carried out.
struct IoStatus {
    std::uint16_t pending = 0;

    void fail(std::uint16_t code) {
        if (pending == 0) pending = code;
    }
    // Takes and clears the number.
    std::uint16_t take() {
        std::uint16_t code = pending;
        pending = 0;
        return code;
    }
};

// An operating-system error (errno) as the DOS number the system reports.
std::uint16_t dos_error_from_errno(int err);

}  // namespace tk
