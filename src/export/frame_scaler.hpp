#pragma once
// What the display shows, as an image of any size: the 320x200 frame memory through the
// colour table, or the 720x400 text screen, scaled by nearest neighbour. The image is kept
// as colour indices with their palette (256 colours of the colour table, or the 16 text
// colours) and given as RGB on request.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/letterbox.hpp"
#include "platform/scale_mode.hpp"
#include "platform/vga.hpp"

namespace tk {

using ImageRect = PixelRect;

// Where the picture goes in a width x height image. A whole multiple of 320x200 takes the
// frame memory pixel for pixel (square pixels, as it is stored); any other size gets the
// largest centred 4:3 area, as a monitor shows it, with black borders around it.
ImageRect display_area(int width, int height);

class FrameScaler {
  public:
    FrameScaler(int width, int height, ScaleMode mode = ScaleMode::nearest);

    // Draws what the display shows. Returns false (and leaves the image alone) when the
    // display shows the same as at the last call.
    bool draw(const Vga& vga, bool cursor_visible);

    int width() const { return width_; }
    int height() const { return height_; }
    ScaleMode mode() const { return mode_; }
    // False when the picture fills the whole image.
    bool has_border() const { return area_.w != width_ || area_.h != height_; }

    // The picture as palette indices, width x height, rows from the top. Border pixels
    // have no colour of the palette: read them as black.
    const std::uint8_t* indices() const { return indices_.data(); }
    // 8-bit red, green, blue of each index; 16 entries for text, 256 for graphics.
    const std::array<std::uint8_t, 768>& palette() const { return palette_; }
    int palette_size() const { return palette_size_; }

    // Packed 8-bit red, green, blue, rows from the top, borders black.
    const std::uint8_t* rgb();

  private:
    void scale(const std::uint8_t* source, int source_width,
               const std::vector<std::uint16_t>& columns, const std::vector<std::uint16_t>& rows);

    int width_, height_;
    ScaleMode mode_;
    ImageRect area_;
    std::vector<std::uint16_t> graphics_columns_, graphics_rows_, text_columns_, text_rows_;
    const std::vector<std::uint16_t>* rows_ = nullptr;  // of the picture drawn last
    std::vector<std::uint8_t> indices_;
    std::array<std::uint8_t, 768> palette_{};
    int palette_size_ = 256;
    std::vector<std::uint8_t> rgb_;
    bool rgb_current_ = true;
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
