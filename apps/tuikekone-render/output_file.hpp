#pragma once
// One output of the render. A regular file or a new name appears under its name only when
// it is complete: it is written under a hidden temporary name beside its final name (the
// target's, for a symbolic link) and renamed at the end; given up, it leaves nothing. A
// FIFO, a device or standard output is written in place, never renamed over or removed.

#include <csignal>
#include <cstdint>
#include <filesystem>

#include "output_target.hpp"

namespace tk::render {

class OutputFile {
  public:
    // Opens the output; a FIFO once something reads it (`interrupted` turning non-zero
    // meanwhile throws Interrupted). Throws RenderError when it cannot be written.
    explicit OutputFile(std::filesystem::path path,
                        const volatile std::sig_atomic_t* interrupted = nullptr);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Written in place: what was written stays written, and nothing is read back.
    bool in_place() const { return target_.kind != OutputTarget::Kind::replace; }
    int descriptor() const { return fd_; }
    // The name given, for messages.
    const std::filesystem::path& path() const { return path_; }
    // Where the bytes go until commit() when not in place.
    const std::filesystem::path& temp_path() const { return temp_; }
    // The regular file that commit() gave its name to; empty when written in place.
    std::filesystem::path written() const;

    // Writes, throwing RenderError on a failure.
    void write(const void* data, std::size_t size);
    // Writes over bytes written before. Not for an output written in place.
    void write_at(std::uint64_t offset, const void* data, std::size_t size);
    // Closes the output and, unless in place, gives the file its name.
    void commit();

  private:
    [[noreturn]] void failed(int error) const;
    void open_temp();
    void open_in_place(const volatile std::sig_atomic_t* interrupted);

    std::filesystem::path path_;
    OutputTarget target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace tk::render
