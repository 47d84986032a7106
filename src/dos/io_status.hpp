#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tk {

// DOS error numbers the system reports.
inline constexpr std::uint16_t kErrFileNotFound = 2;
inline constexpr std::uint16_t kErrPathNotFound = 3;
inline constexpr std::uint16_t kErrAccessDenied = 5;
inline constexpr std::uint16_t kErrDiskWriteShort = 101;
inline constexpr std::uint16_t kErrFileNotOpen = 103;

// The one pending I/O error that every file and console operation shares. While it is not
// 0, reads and writes do nothing; opening and closing are still carried out.
// Beside the number it keeps, for the user's English line, which file the error is about
// and why.
struct IoStatus {
    std::uint16_t pending = 0;
    std::string file;    // the file's name, empty when not known
    std::string reason;  // in English, empty when not known

    void fail(std::uint16_t code) {
        if (pending == 0) pending = code;
    }
    void fail(std::uint16_t code, const std::filesystem::path& path, std::string_view why) {
        if (pending != 0) return;
        pending = code;
        file = path.filename().string();
        reason = why;
    }
    // The same with an operating-system error (errno) as the number and the reason.
    void fail_errno(const std::filesystem::path& path, int err);
    // Takes and clears the number.
    std::uint16_t take() {
        std::uint16_t code = pending;
        pending = 0;
        file.clear();
        reason.clear();
        return code;
    }
    // "name: reason" for the pending error, as far as it is known.
    std::string english_line() const;
};

// An operating-system error (errno) as the DOS number the system reports.
std::uint16_t dos_error_from_errno(int err);
// What a DOS error number means, in English.
std::string_view dos_error_meaning(std::uint16_t code);

}  // namespace tk
