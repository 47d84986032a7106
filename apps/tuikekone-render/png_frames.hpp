#pragma once
// One PNG file per refresh in a directory, named by the refresh index (000000.png, ...).
// Each is an output of its own: a frame's name that is a FIFO, a device or a link is
// written as OutputFile writes those.

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

namespace tk {
class FrameScaler;
}

namespace tk::render {

// The scaler's image as PNG file bytes: with a palette when the picture fills the image,
// else as RGB. Nothing in them depends on the time or the machine.
void encode_png(FrameScaler& image, std::vector<std::uint8_t>& out);

class PngFrames {
  public:
    explicit PngFrames(std::filesystem::path dir,
                       const volatile std::sig_atomic_t* interrupted = nullptr);
    // Removes the regular files written unless finish() was called.
    ~PngFrames();
    PngFrames(const PngFrames&) = delete;
    PngFrames& operator=(const PngFrames&) = delete;

    // Writes the frame of the next refresh. `changed` false: the image is the same as the
    // last one, whose file is linked to the new name (or its bytes written again).
    void write(FrameScaler& image, bool changed);
    std::uint64_t count() const { return count_; }
    // Removes numbered frames (regular files) of an earlier render beyond this one's last.
    void finish();

  private:
    std::filesystem::path frame_path(std::uint64_t index) const;
    bool link_previous(const std::filesystem::path& path);
    std::filesystem::path dir_;
    const volatile std::sig_atomic_t* interrupted_;
    // The frames not written as a regular file of their own name: the file a link led to,
    // or nothing for one written in place.
    std::map<std::uint64_t, std::filesystem::path> elsewhere_;
    bool created_dir_ = false;
    bool finished_ = false;
    std::uint64_t count_ = 0;
    std::vector<std::uint8_t> png_;
};

}  // namespace tk::render
