#pragma once
// One PNG file per refresh in a directory, named by the refresh index (000000.png, ...),
// encoded on the other cores and stored in order.
// Each is an output of its own: a frame's name that is a FIFO, a device or a link is
// written as OutputFile writes those.

#include <csignal>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <vector>

#include "png_workers.hpp"

namespace tk {
class FrameScaler;
}

namespace tk::render {

class PngFrames {
  public:
    explicit PngFrames(std::filesystem::path dir,
                       const volatile std::sig_atomic_t* interrupted = nullptr);
    // Removes the regular files written unless finish() was called.
    ~PngFrames();
    PngFrames(const PngFrames&) = delete;
    PngFrames& operator=(const PngFrames&) = delete;

    // Writes the frame of the next refresh (once encoded: some frames are stored later).
    // `changed` false: the image is the same as the last one, whose file is linked to the
    // new name (or its bytes written again).
    void write(FrameScaler& image, bool changed);
    std::uint64_t count() const { return count_; }
    // Stores the frames still being encoded, then removes numbered frames (regular files) of
    // an earlier render beyond this one's last.
    void finish();

  private:
    std::filesystem::path frame_path(std::uint64_t index) const;
    // Stores the frames whose bytes are ready, oldest first, waiting for the encoding while
    // more than `most` images are with the workers.
    void store(std::size_t most);
    void store_frame(bool same_as_before);
    bool link_previous(const std::filesystem::path& path);
    std::filesystem::path dir_;
    const volatile std::sig_atomic_t* interrupted_;
    // The frames not written as a regular file of their own name: the file a link led to,
    // or nothing for one written in place.
    std::map<std::uint64_t, std::filesystem::path> elsewhere_;
    bool created_dir_ = false;
    bool finished_ = false;
    std::uint64_t count_ = 0;    // frames given
    std::uint64_t written_ = 0;  // frames stored
    bool encoded_any_ = false;
    std::deque<bool> same_as_before_;  // of the frames given and not yet stored
    std::vector<std::uint8_t> png_;    // the bytes of the frame stored last
    PngWorkers workers_;
};

}  // namespace tk::render
