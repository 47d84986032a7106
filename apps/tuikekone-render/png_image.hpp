#pragma once
// One frame's image kept apart from the scaler that drew it, so that it can be encoded as PNG
// on another thread while the show goes on.

#include <array>
#include <cstdint>
#include <vector>

namespace tk {
class FrameScaler;
}

namespace tk::render {

struct PngImage {
    int width = 0, height = 0;
    bool indexed = false;  // palette indices, else packed red, green, blue
    std::vector<std::uint8_t> pixels;
    std::array<std::uint8_t, 768> palette{};
    int palette_size = 0;
};

// The scaler's image: with a palette when its indices are the image and the picture fills
// it, else as RGB.
PngImage snapshot(FrameScaler& image);

// The image as PNG file bytes. Nothing in them depends on the time or the machine.
void encode_png(const PngImage& image, std::vector<std::uint8_t>& out);

}  // namespace tk::render
