#include "export/frame_scaler.hpp"

#include <cstring>
#include <stdexcept>

#include "platform/letterbox.hpp"
#include "platform/text_raster.hpp"

namespace tk {

ImageRect display_area(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    if (width % int(kScreenWidth) == 0 && height % int(kScreenHeight) == 0 &&
        width / int(kScreenWidth) == height / int(kScreenHeight)) {
        return {0, 0, width, height};
    }
    return letterbox_4_3(width, height);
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

FrameScaler::FrameScaler(int width, int height, ScaleMode mode)
    : width_(width), height_(height), mode_(mode), area_(display_area(width, height)) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        throw std::invalid_argument("image size out of range");
    }
    graphics_columns_ = nearest(kScreenWidth, area_.w);
    graphics_rows_ = nearest(kScreenHeight, area_.h);
    text_columns_ = nearest(kTextRasterWidth, area_.w);
    text_rows_ = nearest(kTextRasterHeight, area_.h);
    rows_ = &graphics_rows_;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    indices_.assign(pixels, 0);
    // Black until the first draw; the borders stay black.
    rgb_.assign(pixels * 3, 0);
    text_pixels_.resize(std::size_t(kTextRasterWidth) * kTextRasterHeight);
    last_frame_.resize(kPictureArea);
}

void FrameScaler::scale(const std::uint8_t* source, int source_width,
                        const std::vector<std::uint16_t>& columns,
                        const std::vector<std::uint16_t>& rows) {
    const std::size_t stride = std::size_t(width_);
    const std::uint8_t* previous = nullptr;
    int previous_row = -1;
    for (int y = 0; y < area_.h; ++y) {
        std::uint8_t* out =
            indices_.data() + std::size_t(area_.y + y) * stride + std::size_t(area_.x);
        const int row = rows[y];
        if (row == previous_row) {
            std::memcpy(out, previous, std::size_t(area_.w));
            continue;
        }
        const std::uint8_t* in = source + std::size_t(row) * std::size_t(source_width);
        for (int x = 0; x < area_.w; ++x) out[x] = in[columns[x]];
        previous = out;
        previous_row = row;
    }
    rows_ = &rows;
    rgb_current_ = false;
}

const std::uint8_t* FrameScaler::rgb() {
    if (rgb_current_) return rgb_.data();
    const std::size_t stride = std::size_t(width_) * 3;
    const std::uint8_t* previous = nullptr;
    int previous_row = -1;
    for (int y = 0; y < area_.h; ++y) {
        const std::size_t line = std::size_t(area_.y + y);
        std::uint8_t* out = rgb_.data() + line * stride + std::size_t(area_.x) * 3;
        if ((*rows_)[y] == previous_row) {
            std::memcpy(out, previous, std::size_t(area_.w) * 3);
            continue;
        }
        const std::uint8_t* in =
            indices_.data() + line * std::size_t(width_) + std::size_t(area_.x);
        for (int x = 0; x < area_.w; ++x) std::memcpy(out + 3 * x, &palette_[in[x] * 3u], 3);
        previous = out;
        previous_row = (*rows_)[y];
    }
    rgb_current_ = true;
    return rgb_.data();
}

bool FrameScaler::draw(const Vga& vga, bool cursor_visible) {
    if (vga.mode == VideoMode::graphics) {
        if (drawn_ && last_mode_ == vga.mode && last_dac_ == vga.dac &&
            std::memcmp(last_frame_.data(), vga.frame.data(), kPictureArea) == 0) {
            return false;
        }
        for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = dac_to_8bit(vga.dac[i]);
        palette_size_ = 256;
        scale(vga.frame.data(), kScreenWidth, graphics_columns_, graphics_rows_);
        std::memcpy(last_frame_.data(), vga.frame.data(), kPictureArea);
        last_dac_ = vga.dac;
    } else {
        if (drawn_ && last_mode_ == vga.mode && last_cursor_ == cursor_visible &&
            last_text_ == vga.text) {
            return false;
        }
        palette_.fill(0);
        for (std::size_t i = 0; i < 16; ++i) {
            for (std::size_t c = 0; c < 3; ++c)
                palette_[i * 3 + c] = dac_to_8bit(kTextColours[i][c]);
        }
        palette_size_ = 16;
        rasterise_text(vga.text, cursor_visible, text_pixels_.data());
        scale(text_pixels_.data(), kTextRasterWidth, text_columns_, text_rows_);
        last_text_ = vga.text;
        last_cursor_ = cursor_visible;
    }
    last_mode_ = vga.mode;
    drawn_ = true;
    return true;
}

}  // namespace tk
