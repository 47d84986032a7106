#pragma once
// A file as the system's text-file operations see it, honouring the pending I/O error:
// byte and line reads with 1Ah past the end, the end-of-file test, lines written with CR LF.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/io_status.hpp"

namespace tk {

class TextFile {
  public:
    explicit TextFile(IoStatus& io) : io_(io) {}
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens for reading. A missing file sets error 2, a file that is not an ordinary file
    // (a directory, a FIFO, a device) error 5. Never blocks.
    void open_read(const std::filesystem::path& path);
    // Creates (or truncates) a file for writing.
    void create(const std::filesystem::path& path);
    // Writes to a file already open for writing; the descriptor is the text file's now.
    // Errors name the file as `shown_as`.
    void adopt_for_writing(int fd, const std::filesystem::path& shown_as);
    // Closing a file that is not open sets error 103. A failed flush sets 101.
    void close();
    bool is_open() const { return fd_ >= 0; }

    // 1Ah past the end or while an error is pending.
    std::uint8_t read_char();
    // Up to, not including, the first CR or 1Ah, at most 255 characters. The CR is
    // consumed; a line feed alone does not end the line. Empty while an error is pending.
    std::string read_line();
    // True at the physical end or when the next character is 1Ah. False while an error is
    // pending (the test itself then does nothing).
    bool eof();

    void write(std::string_view bytes);
    void write_line(std::string_view bytes);

  private:
    void open_ordinary(const std::filesystem::path& path, int flags, bool writing);
    bool fill();
    void flush();

    IoStatus& io_;
    std::filesystem::path path_;  // what errors name
    int fd_ = -1;
    bool writing_ = false;
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
    bool at_end_ = false;
};

}  // namespace tk
