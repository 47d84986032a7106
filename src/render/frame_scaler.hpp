#pragma once
// What the display shows, as an RGB image of any size: the 320x200 frame memory through the
// colour table, or the 720x400 text screen, scaled by nearest neighbour.

#include <cstdint>
#include <vector>

#include "platform/vga.hpp"

namespace tk {

struct ImageRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ImageRect&) const = default;
};

// Where the picture goes in a width x height image. A whole multiple of 320x200 takes the
// frame memory pixel for pixel (square pixels, as it is stored); any other size gets the
// largest centred 4:3 area, as a monitor shows it, with black borders around it.
ImageRect display_area(int width, int height);

class FrameScaler {
  public:
    FrameScaler(int width, int height);

    // Draws what the display shows. Returns false (and leaves the image alone) when the
    // display shows the same as at the last call.
    bool draw(const Vga& vga, bool cursor_visible);

    // Packed 8-bit red, green, blue, rows from the top.
    const std::uint8_t* rgb() const { return rgb_.data(); }
    std::size_t rgb_size() const { return rgb_.size(); }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    struct Axis {
        std::vector<std::uint16_t> from;  // source position of each output position of the area
    };
    void scale(const std::uint8_t* source, int source_width, const std::uint8_t (*lut)[3],
               const Axis& columns, const Axis& rows);

    int width_, height_;
    ImageRect area_;
    Axis graphics_columns_, graphics_rows_, text_columns_, text_rows_;
    std::vector<std::uint8_t> rgb_;
    std::vector<std::uint8_t> text_pixels_;

    // The display as last drawn.
    bool drawn_ = false;
    VideoMode last_mode_ = VideoMode::text;
    std::vector<std::uint8_t> last_frame_;
    ColourTable last_dac_{};
    TextScreen last_text_;
    bool last_cursor_ = false;
};

}  // namespace tk
