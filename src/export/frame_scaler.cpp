/*
 * Scales the display's current picture, a graphics frame or rasterised text, into a fixed-size
 * output image, both as palette indices and as 8-bit RGB. draw compares the display state with
 * copies of the last one and returns false when nothing changed. Otherwise it refreshes palette_
 * and hands the source to use, which clears the image when the drawn area moves and marks both
 * images stale. The RGB image is built lazily on the next rgb() call.
 */
#include "export/frame_scaler.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/letterbox.hpp"
#include "platform/text_raster.hpp"

namespace tk {

// A size that is the same whole multiple of 320x200 on both axes is filled exactly, e.g. 960x600
// (3 and 3). 1920x1080 fails the height test (1080 % 200 = 80) and is letterboxed to 4:3. A zero
// or negative size gives an empty rectangle.
ImageRect display_area(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    if (width % int(kScreenWidth) == 0 && height % int(kScreenHeight) == 0 &&
        width / int(kScreenWidth) == height / int(kScreenHeight)) {
        return {0, 0, width, height};
    }
    return letterbox_4_3(width, height);
}

namespace {

// 8-bit channels a and b mixed, b weighing weight/256.
inline std::uint8_t blend(std::uint8_t a, std::uint8_t b, unsigned weight) {
    // Adding 128 before the shift rounds to nearest: a=0, b=255, weight 128 gives (32640 + 128) >>
    // 8 = 128.
    return std::uint8_t((a * (256u - weight) + b * weight + 128u) >> 8);
}

void blend_line(const std::uint8_t* a, const std::uint8_t* b, unsigned weight, std::size_t n,
                std::uint8_t* out) {
    for (std::size_t i = 0; i < n; ++i) out[i] = blend(a[i], b[i], weight);
}

}  // namespace

FrameScaler::FrameScaler(int width, int height, ScaleMode mode)
    : width_(width), height_(height), mode_(mode) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        throw std::invalid_argument("image size out of range");
    }
    graphics_ = make_layout(int(kScreenWidth), int(kScreenHeight));
    text_ = make_layout(kTextRasterWidth, kTextRasterHeight);
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    indices_.assign(pixels, 0);
    // Black until the first draw; the borders stay black.
    rgb_.assign(pixels * 3, 0);
    text_pixels_.resize(std::size_t(kTextRasterWidth) * kTextRasterHeight);
    // The scaler reads graphics from this copy, not from the display, so the display may change
    // after draw returns.
    last_frame_.resize(kPictureArea);
}

FrameScaler::Layout FrameScaler::make_layout(int source_width, int source_height) const {
    Layout layout;
    layout.area = display_area(width_, height_);
    // Each axis takes its own largest whole factor, and the result is centred. E.g. an area of
    // 1000x700 for a 320x200 source gives 3 and 3: a 960x600 picture at offset 20, 50. If either
    // factor is 0, the area is kept as it is.
    if (mode_ == ScaleMode::integer) {
        const int fx = layout.area.w / source_width;
        const int fy = layout.area.h / source_height;
        if (fx >= 1 && fy >= 1) {
            const int w = fx * source_width;
            const int h = fy * source_height;
            layout.area = {layout.area.x + (layout.area.w - w) / 2,
                           layout.area.y + (layout.area.h - h) / 2, w, h};
        }
    }
    if (mode_ == ScaleMode::sharp) {
        layout.columns = area_taps(source_width, layout.area.w);
        layout.rows = area_taps(source_height, layout.area.h);
    } else {
        layout.columns = nearest_taps(source_width, layout.area.w);
        layout.rows = nearest_taps(source_height, layout.area.h);
    }
    return layout;
}

void FrameScaler::use(bool text, const std::uint8_t* source, int source_width) {
    // This test runs before showing_text_ is set below.
    if ((text ? text_ : graphics_).area != layout().area) {
        // The picture moved (integer mode, another source size): the old one must not show
        // around it.
        std::fill(indices_.begin(), indices_.end(), std::uint8_t(0));
        std::fill(rgb_.begin(), rgb_.end(), std::uint8_t(0));
    }
    showing_text_ = text;
    source_ = source;
    source_width_ = source_width;
    indices_current_ = false;
    rgb_current_ = false;
    // The image that is the palette's indices is made at once; a sharp one on request.
    if (indexed()) scale_indices();
}

void FrameScaler::scale_indices() {
    if (indices_current_) return;
    const Layout& l = layout();
    const std::size_t stride = std::size_t(width_);
    const std::uint8_t* previous = nullptr;
    int previous_row = -1;
    for (int y = 0; y < l.area.h; ++y) {
        std::uint8_t* out =
            indices_.data() + std::size_t(l.area.y + y) * stride + std::size_t(l.area.x);
        // The nearer of a tap's two source pixels.
        const SharpTap row_tap = l.rows[std::size_t(y)];
        // A weight of 128 or more means the second pixel is nearer: first 10 with weight 200 reads
        // row 11, and with weight 100 reads row 10.
        const int row = row_tap.first + (row_tap.weight >= 128);
        // Output rows that land on the same source row copy the previous output row, so each
        // source row is looked up once per run.
        if (row == previous_row) {
            std::memcpy(out, previous, std::size_t(l.area.w));
            continue;
        }
        const std::uint8_t* in = source_ + std::size_t(row) * std::size_t(source_width_);
        for (int x = 0; x < l.area.w; ++x) {
            const SharpTap tap = l.columns[std::size_t(x)];
            out[x] = in[tap.first + (tap.weight >= 128)];
        }
        previous = out;
        previous_row = row;
    }
    indices_current_ = true;
}

const std::uint8_t* FrameScaler::indices() {
    scale_indices();
    return indices_.data();
}

const std::uint8_t* FrameScaler::rgb() {
    if (rgb_current_) return rgb_.data();
    // colour_nearest reads indices_ without scaling them; it relies on use() having scaled them
    // whenever indexed() holds.
    if (indexed()) {
        colour_nearest();
    } else {
        colour_sharp();
    }
    rgb_current_ = true;
    return rgb_.data();
}

void FrameScaler::colour_nearest() {
    const Layout& l = layout();
    const std::size_t stride = std::size_t(width_) * 3;
    const std::uint8_t* previous = nullptr;
    int previous_row = -1;
    for (int y = 0; y < l.area.h; ++y) {
        const std::size_t line = std::size_t(l.area.y + y);
        std::uint8_t* out = rgb_.data() + line * stride + std::size_t(l.area.x) * 3;
        const int row = l.rows[std::size_t(y)].first;
        if (row == previous_row) {
            std::memcpy(out, previous, std::size_t(l.area.w) * 3);
            continue;
        }
        const std::uint8_t* in =
            indices_.data() + line * std::size_t(width_) + std::size_t(l.area.x);
        for (int x = 0; x < l.area.w; ++x) std::memcpy(out + 3 * x, &palette_[in[x] * 3u], 3);
        previous = out;
        previous_row = row;
    }
}

void FrameScaler::colour_sharp() {
    const Layout& l = layout();
    const std::size_t wide = std::size_t(l.area.w) * 3;
    // The last tap's first row plus one gives the number of source rows used. The spare row keeps
    // a + wide inside the buffer on the last row.
    const int source_rows = l.rows.empty() ? 0 : l.rows.back().first + 1;
    wide_rows_.resize(wide * std::size_t(source_rows + 1));
    // Across first: every source row once, each column its colour or a blend of two.
    for (int sy = 0; sy < source_rows; ++sy) {
        const std::uint8_t* in = source_ + std::size_t(sy) * std::size_t(source_width_);
        std::uint8_t* out = wide_rows_.data() + std::size_t(sy) * wide;
        for (int x = 0; x < l.area.w; ++x) {
            const SharpTap tap = l.columns[std::size_t(x)];
            const std::uint8_t* a = &palette_[in[tap.first] * 3u];
            // A weight of 0 copies the colour; any other weight blends it, per channel, with the
            // next source pixel's colour.
            if (tap.weight == 0) {
                std::memcpy(out + 3 * x, a, 3);
            } else {
                const std::uint8_t* b = &palette_[in[tap.first + 1u] * 3u];
                blend_line(a, b, tap.weight, 3, out + 3 * x);
            }
        }
    }
    // Then down: rows inside a source row are copies, a boundary row blends two.
    const std::size_t stride = std::size_t(width_) * 3;
    for (int y = 0; y < l.area.h; ++y) {
        std::uint8_t* out =
            rgb_.data() + std::size_t(l.area.y + y) * stride + std::size_t(l.area.x) * 3;
        const SharpTap tap = l.rows[std::size_t(y)];
        const std::uint8_t* a = wide_rows_.data() + std::size_t(tap.first) * wide;
        if (tap.weight == 0) {
            std::memcpy(out, a, wide);
        } else {
            blend_line(a, a + wide, tap.weight, wide, out);
        }
    }
}

bool FrameScaler::draw(const Vga& vga, bool cursor_visible) {
    if (vga.mode == VideoMode::graphics) {
        // When mode, colour table and every frame byte match the stored copies, the images are
        // already correct, and false says so.
        if (drawn_ && last_mode_ == vga.mode && last_dac_ == vga.dac &&
            std::memcmp(last_frame_.data(), vga.frame.data(), kPictureArea) == 0) {
            return false;
        }
        for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = dac_to_8bit(vga.dac[i]);
        palette_size_ = 256;
        std::memcpy(last_frame_.data(), vga.frame.data(), kPictureArea);
        last_dac_ = vga.dac;
        use(false, last_frame_.data(), int(kScreenWidth));
    } else {
        if (drawn_ && last_mode_ == vga.mode && last_cursor_ == cursor_visible &&
            last_text_ == vga.text) {
            return false;
        }
        // Text has 16 colours; the rest of the palette is zeroed so that any other index comes out
        // black.
        palette_.fill(0);
        for (std::size_t i = 0; i < 16; ++i) {
            for (std::size_t c = 0; c < 3; ++c)
                palette_[i * 3 + c] = dac_to_8bit(kTextColours[i][c]);
        }
        palette_size_ = 16;
        rasterise_text(vga.text, cursor_visible, text_pixels_.data());
        last_text_ = vga.text;
        last_cursor_ = cursor_visible;
        use(true, text_pixels_.data(), kTextRasterWidth);
    }
    // Recorded only after a change; drawn_ being false makes the first call always draw.
    last_mode_ = vga.mode;
    drawn_ = true;
    return true;
}

}  // namespace tk
