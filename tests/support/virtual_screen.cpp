/*
 * Starts xvfb-run with a shell command that writes DISPLAY and XAUTHORITY to a file in the work
 * directory, then blocks reading its input; the constructor polls that file to learn how clients
 * reach the server. A screenshot runs ImageMagick's import on the root window with that
 * environment and decodes the PNG into packed RGB through libpng's simplified API. Closing the
 * command's input in the destructor lets it exit, and xvfb-run then stops the server.
 */
#include "support/virtual_screen.hpp"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace tk::test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::optional<Image> read_png(const fs::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // A missing or unreadable file gives nothing.
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    // libpng converts any source format to three bytes a pixel, the layout Image::at expects.
    png.format = PNG_FORMAT_RGB;
    Image image{int(png.width), int(png.height), {}};
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) return std::nullopt;
    return image;
}

std::optional<Area> lit_area(const Image& image) {
    // The box starts empty; e.g. one lit pixel at (5, 7) gives Area{5, 7, 1, 1}, and right stays
    // -1 when nothing is lit.
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // at packs red, green and blue into one value, so 0 is exactly black.
            if (image.at(x, y) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    return Area{left, top, right - left + 1, bottom - top + 1};
}

bool virtual_screen_tools_installed() {
    return find_in_path("xvfb-run") && find_in_path("import");
}

VirtualScreen::VirtualScreen(const TempDir& work, const std::string& screen)
    : work_(work),
      server_({"xvfb-run", "-a", "-s", "-screen 0 " + screen, "sh", "-c",
               "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$1.part\" && "
               "mv \"$1.part\" \"$1\" && exec cat > /dev/null",
               "sh", (work.path() / "display").string()},
              work.path(), {}) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The loop ends after 30 s or when xvfb-run exits; env_ then stays empty and ready() is false.
    while (std::chrono::steady_clock::now() < deadline && server_.running()) {
        std::ifstream info(work.path() / "display");
        std::string display, authority;
        // Both lines are required; thanks to the rename, an existing file already holds both.
        if (std::getline(info, display) && std::getline(info, authority)) {
            env_ = {{"DISPLAY", display}, {"XAUTHORITY", authority}};
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
}

VirtualScreen::~VirtualScreen() {
    // The end of the input ends the command, and xvfb-run takes the server down.
    server_.close_input();
    // The wait lasts 10 s at most; a server still running then is left to ChildProcess's
    // destructor.
    server_.wait(10s);
}

std::optional<Image> VirtualScreen::screenshot(const std::string& name) {
    const fs::path file = work_.path() / (name + ".png");
    for (int attempt = 0; attempt < 3; ++attempt) {
        ChildProcess import({"import", "-window", "root", file.string()}, work_.path(), env_);
        // A nonzero exit, a timeout or an unreadable PNG all count as a failed attempt, and each
        // attempt reuses the same file name.
        if (import.wait(20s) == 0) {
            if (auto image = read_png(file)) {
                if (const char* keep = std::getenv("TK_KEEP_SCREENSHOTS")) {
                    std::error_code ec;
                    // Copy errors are ignored, so keeping screenshots never fails a test.
                    fs::copy_file(file, fs::path(keep) / file.filename(),
                                  fs::copy_options::overwrite_existing, ec);
                }
                return image;
            }
        }
    }
    return std::nullopt;
}

}  // namespace tk::test
