#pragma once
// A file that appears under its name only when it is complete: it is written under a
// hidden temporary name beside it and renamed at the end; given up, it leaves nothing.

#include <cstdio>
#include <filesystem>

namespace tk::render {

class OutputFile {
  public:
    // Creates the temporary file (for writing through file() when open_stream is true).
    explicit OutputFile(std::filesystem::path path, bool open_stream = true);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* file() { return file_; }
    const std::filesystem::path& temp_path() const { return temp_; }
    const std::filesystem::path& path() const { return path_; }

    // Writes, throwing RenderError on a failure.
    void write(const void* data, std::size_t size);
    // Closes the stream and gives the file its name.
    void commit();

  private:
    std::filesystem::path path_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

}  // namespace tk::render
