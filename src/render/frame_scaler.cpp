/*
 * Turns the VGA state into an RGB image of a fixed size. The constructor picks the picture's area
 * with display_area and precomputes, for each axis of graphics and text, which source pixel feeds
 * each output pixel. draw then builds a 256-entry colour lookup, and scale copies source pixels
 * through it into the area. draw keeps a copy of what it last drew and skips all work when the
 * mode, frame, colour table, text screen and cursor all match it.
 */
#include "render/frame_scaler.hpp"

#include <cstring>
#include <stdexcept>

#include "platform/text_raster.hpp"

namespace tk {

ImageRect display_area(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // The image is filled only when both axes have the same whole scale: 640x400 qualifies, but
    // 640x200 does not.
    if (width % int(kScreenWidth) == 0 && height % int(kScreenHeight) == 0 &&
        width / int(kScreenWidth) == height / int(kScreenHeight)) {
        return {0, 0, width, height};
    }
    if (std::int64_t(width) * 3 >= std::int64_t(height) * 4) {
        // Wide images get the full height: 1920x1080 gives w = 1440 at x = 240. Tall images get
        // the full width instead: 800x1000 gives h = 600 at y = 200.
        const int w = int(std::int64_t(height) * 4 / 3);
        return {(width - w) / 2, 0, w, height};
    }
    const int h = int(std::int64_t(width) * 3 / 4);
    return {0, (height - h) / 2, width, h};
}

namespace {

std::vector<std::uint16_t> nearest(int source_size, int area_size) {
    std::vector<std::uint16_t> from(static_cast<std::size_t>(area_size));
    for (int i = 0; i < area_size; ++i) {
        // The source pixel under the centre of output pixel i.
        from[i] = static_cast<std::uint16_t>((std::int64_t(2 * i + 1) * source_size) /
                                             (std::int64_t(2) * area_size));
    }
    return from;
}

}  // namespace

FrameScaler::FrameScaler(int width, int height)
    : width_(width), height_(height), area_(display_area(width, height)) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        throw std::invalid_argument("image size out of range");
    }
    graphics_columns_.from = nearest(kScreenWidth, area_.w);
    graphics_rows_.from = nearest(kScreenHeight, area_.h);
    text_columns_.from = nearest(kTextRasterWidth, area_.w);
    text_rows_.from = nearest(kTextRasterHeight, area_.h);
    // The borders stay black; only the area is drawn.
    rgb_.assign(std::size_t(width) * std::size_t(height) * 3, 0);
    text_pixels_.resize(std::size_t(kTextRasterWidth) * kTextRasterHeight);
    last_frame_.resize(kPictureArea);
}

void FrameScaler::scale(const std::uint8_t* source, int source_width,
                        const std::uint8_t (*lut)[3], const Axis& columns, const Axis& rows) {
    const std::size_t stride = std::size_t(width_) * 3;
    std::uint8_t* previous = nullptr;
    int previous_row = -1;
    for (int y = 0; y < area_.h; ++y) {
        std::uint8_t* out = rgb_.data() + std::size_t(area_.y + y) * stride + std::size_t(area_.x) * 3;
        const int row = rows.from[y];
        // The row maps never decrease, so a repeated source row is always the one just drawn and
        // can be copied whole.
        if (row == previous_row) {
            std::memcpy(out, previous, std::size_t(area_.w) * 3);
            continue;
        }
        const std::uint8_t* in = source + std::size_t(row) * std::size_t(source_width);
        std::uint8_t* p = out;
        for (int x = 0; x < area_.w; ++x, p += 3) {
            const std::uint8_t* c = lut[in[columns.from[x]]];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
        }
        previous = out;
        previous_row = row;
    }
}

bool FrameScaler::draw(const Vga& vga, bool cursor_visible) {
    if (vga.mode == VideoMode::graphics) {
        // Only the first 64000 bytes of frame memory are compared, because only they are drawn.
        if (drawn_ && last_mode_ == vga.mode && last_dac_ == vga.dac &&
            std::memcmp(last_frame_.data(), vga.frame.data(), kPictureArea) == 0) {
            return false;
        }
        std::uint8_t lut[256][3];
        for (int i = 0; i < 256; ++i) {
            for (int c = 0; c < 3; ++c) lut[i][c] = dac_to_8bit(vga.dac[std::size_t(i) * 3 + c]);
        }
        scale(vga.frame.data(), kScreenWidth, lut, graphics_columns_, graphics_rows_);
        std::memcpy(last_frame_.data(), vga.frame.data(), kPictureArea);
        last_dac_ = vga.dac;
    } else {
        if (drawn_ && last_mode_ == vga.mode && last_cursor_ == cursor_visible &&
            last_text_ == vga.text) {
            return false;
        }
        // Only the 16 text colours are filled in; every other index maps to black.
        std::uint8_t lut[256][3] = {};
        for (int i = 0; i < 16; ++i) {
            for (int c = 0; c < 3; ++c) lut[i][c] = dac_to_8bit(kTextColours[i][c]);
        }
        rasterise_text(vga.text, cursor_visible, text_pixels_.data());
        scale(text_pixels_.data(), kTextRasterWidth, lut, text_columns_, text_rows_);
        last_text_ = vga.text;
        last_cursor_ = cursor_visible;
    }
    // Recording the mode makes any switch between graphics and text redraw, even when the other
    // mode's saved state still matches.
    last_mode_ = vga.mode;
    drawn_ = true;
    return true;
}

}  // namespace tk
