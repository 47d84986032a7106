#pragma once
// An X server of a test's own (xvfb-run), and screenshots of its whole screen (ImageMagick's
// import), for checking what a real window shows.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/brightness.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace tk::test {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::uint32_t at(int x, int y) const {
        const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
        return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
    RgbView view() const { return {rgb.data(), width, height}; }
};

std::optional<Image> read_png(const std::filesystem::path& path);

// The smallest area holding every pixel that is not black.
std::optional<Area> lit_area(const Image& image);

// Whether xvfb-run and import can be found.
bool virtual_screen_tools_installed();

// xvfb-run keeps the server while its command, which notes the display's name and
// authority, waits for the end of its input.
class VirtualScreen {
  public:
    // `screen` as Xvfb takes it: WIDTHxHEIGHTxDEPTH.
    explicit VirtualScreen(const TempDir& work, const std::string& screen = "1280x1024x24");
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool ready() const { return !env_.empty(); }
    // DISPLAY and XAUTHORITY for a client of this server.
    const EnvironmentChanges& client_environment() const { return env_; }
    std::string server_errors() const { return server_.out() + server_.err(); }

    // The whole X screen; a failed attempt is tried again a few times. A developer who
    // wants to see them names a directory in TK_KEEP_SCREENSHOTS.
    std::optional<Image> screenshot(const std::string& name);

  private:
    const TempDir& work_;
    ChildProcess server_;
    EnvironmentChanges env_;
};

}  // namespace tk::test
