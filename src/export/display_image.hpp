#pragma once
// What the display shows at its own size, as packed 8-bit RGB: the 320x200 frame memory
// through the colour table, or the 720x400 text screen. A video encoder enlarges it; sending
// it at this size keeps the data small and the pixels exact.

#include <cstdint>
#include <vector>

#include "platform/vga.hpp"

namespace tk {

class DisplayImage {
  public:
    DisplayImage();
    // Draws what the display shows now.
    void draw(const Vga& vga, bool cursor_visible);

    int width() const { return width_; }
    int height() const { return height_; }
    // width() x height() pixels of red, green, blue, rows from the top.
    const std::uint8_t* rgb() const { return rgb_.data(); }
    std::size_t bytes() const { return std::size_t(width_) * std::size_t(height_) * 3; }

  private:
    void draw_graphics(const Vga& vga);
    void draw_text(const Vga& vga, bool cursor_visible);

    int width_, height_;
    std::vector<std::uint8_t> rgb_;
    std::vector<std::uint8_t> text_colours_;
};

}  // namespace tk
