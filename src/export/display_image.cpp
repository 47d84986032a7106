/*
 * Turns the display state into packed RGB at the display's own size. draw picks the path by video
 * mode, and each path builds a table of 8-bit colours from 6-bit values and maps an index image
 * through it with to_rgb: the frame memory directly for graphics, or the text screen after
 * rasterise_text has turned it into colour indices.
 */
#include "export/display_image.hpp"

#include <array>

#include "platform/text_raster.hpp"

namespace tk {

// rgb_ is allocated once, at the text raster's size, and reused for graphics frames; bytes(), not
// the vector's size, tells how much of it the current mode fills.
DisplayImage::DisplayImage()
    : width_(int(kScreenWidth)),
      height_(int(kScreenHeight)),
      rgb_(std::size_t(kTextRasterWidth) * kTextRasterHeight * 3),
      text_colours_(std::size_t(kTextRasterWidth) * kTextRasterHeight) {}

void DisplayImage::draw(const Vga& vga, bool cursor_visible) {
    if (vga.mode == VideoMode::graphics) {
        draw_graphics(vga);
    } else {
        draw_text(vga, cursor_visible);
    }
}

namespace {

// 256 (or 16) table entries as 8-bit red, green, blue, from their 6-bit values.
using Colours = std::array<std::array<std::uint8_t, 3>, 256>;

void to_rgb(const std::uint8_t* indices, std::size_t count, const Colours& colours,
            std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto& c = colours[indices[i]];
        out[3 * i] = c[0];
        out[3 * i + 1] = c[1];
        out[3 * i + 2] = c[2];
    }
}

}  // namespace

void DisplayImage::draw_graphics(const Vga& vga) {
    width_ = int(kScreenWidth);
    height_ = int(kScreenHeight);
    Colours colours;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (std::size_t c = 0; c < 3; ++c) colours[i][c] = dac_to_8bit(vga.dac[i * 3 + c]);
    }
    to_rgb(vga.frame.data(), kPictureArea, colours, rgb_.data());
}

void DisplayImage::draw_text(const Vga& vga, bool cursor_visible) {
    width_ = kTextRasterWidth;
    height_ = kTextRasterHeight;
    // Zeroed so that entries past the text colours stay black.
    Colours colours{};
    for (std::size_t i = 0; i < kTextColours.size(); ++i) {
        for (std::size_t c = 0; c < 3; ++c) colours[i][c] = dac_to_8bit(kTextColours[i][c]);
    }
    rasterise_text(vga.text, cursor_visible, text_colours_.data());
    to_rgb(text_colours_.data(), text_colours_.size(), colours, rgb_.data());
}

}  // namespace tk
