#pragma once
// What the display shows, as an image of any size: the 320x200 frame memory through the
// colour table, or the 720x400 text screen, enlarged in one of the scaling modes:
//   sharp    every source pixel's span shows its exact colour; an output row or column that a
//            boundary runs through blends the two source pixels by area. Every source pixel
//            gets the same share of the image, at any size.
//   nearest  the source pixel under each output pixel's centre.
//   integer  each axis enlarged by the largest whole factor that fits the 4:3 area, centred
//            in it, pixel for pixel (nearest when even a factor of one does not fit).
//
// rgb() is the image in every mode. indices() and palette() are the image too when indexed()
// is true (nearest, integer). A sharp image holds blended colours that no palette has: its
// indices() are the same picture by nearest neighbour, for a reader that must have indices.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/letterbox.hpp"
#include "platform/scale_mode.hpp"
#include "platform/sharp_scale.hpp"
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
    bool has_border() const { return layout().area.w != width_ || layout().area.h != height_; }
    // Whether indices() with palette() are exactly the image (see above).
    bool indexed() const { return mode_ != ScaleMode::sharp; }

    // The picture as palette indices, width x height, rows from the top. Border pixels
    // have no colour of the palette: read them as black.
    const std::uint8_t* indices();
    // 8-bit red, green, blue of each index; 16 entries for text, 256 for graphics.
    const std::array<std::uint8_t, 768>& palette() const { return palette_; }
    int palette_size() const { return palette_size_; }

    // Packed 8-bit red, green, blue, rows from the top, borders black.
    const std::uint8_t* rgb();

  private:
    // Where one kind of source goes in the image and what each output column and row takes.
    struct Layout {
        ImageRect area;
        std::vector<SharpTap> columns, rows;
    };
    Layout make_layout(int source_width, int source_height) const;
    const Layout& layout() const { return showing_text_ ? text_ : graphics_; }
    void use(bool text, const std::uint8_t* source, int source_width);
    void scale_indices();
    void colour_nearest();
    void colour_sharp();

    int width_, height_;
    ScaleMode mode_;
    Layout graphics_, text_;
    bool showing_text_ = false;  // the picture drawn last
    const std::uint8_t* source_ = nullptr;
    int source_width_ = 0;
    std::vector<std::uint8_t> indices_;
    bool indices_current_ = true;
    std::array<std::uint8_t, 768> palette_{};
    int palette_size_ = 256;
    std::vector<std::uint8_t> rgb_;
    bool rgb_current_ = true;
    // Each source row enlarged across, for the sharp mode's blend of two rows.
    std::vector<std::uint8_t> wide_rows_;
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
