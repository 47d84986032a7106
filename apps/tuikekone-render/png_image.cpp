#include "png_image.hpp"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include "export/frame_scaler.hpp"
#include "render_error.hpp"

namespace tk::render {
namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void no_flush(png_structp) {}

// The part that libpng may leave by longjmp: nothing here has a destructor to run.
bool encode_rows(png_structp png, png_infop info, const PngImage& image) {
    if (setjmp(png_jmpbuf(png))) return false;
    const bool indexed = image.indexed;
    const int width = image.width, height = image.height;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (indexed) {
        for (int i = 0; i < image.palette_size; ++i) {
            palette[i] = {image.palette[i * 3u], image.palette[i * 3u + 1],
                          image.palette[i * 3u + 2]};
        }
        png_set_PLTE(png, info, palette, image.palette_size);
    }
    // Scaled pictures repeat rows and pixels: the Up filter turns a repeated row into zeros,
    // and the fastest level is plenty for that. Measured on the example demo: for indices,
    // run-length matching takes a fifth less time than the default strategy and makes
    // smaller files; for RGB, whose repeated pixels are 3 bytes apart, it makes files 2.4
    // times as large for no gain in time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, indexed ? Z_RLE : Z_DEFAULT_STRATEGY);
    png_write_info(png, info);
    const std::uint8_t* pixels = image.pixels.data();
    const std::size_t stride = std::size_t(width) * (indexed ? 1 : 3);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(pixels + std::size_t(y) * stride));
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

void encode_png(const PngImage& image, std::vector<std::uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info != nullptr) {
        png_set_write_fn(png, &out, append_bytes, no_flush);
        ok = encode_rows(png, info, image);
    }
    png_destroy_write_struct(&png, &info);
    if (!ok) throw RenderError("PNG encoding failed");
}

PngImage snapshot(FrameScaler& image) {
    PngImage p;
    p.width = image.width();
    p.height = image.height();
    // Indices only where they are the image: a sharp image blends colours no palette has.
    p.indexed = image.indexed() && !image.has_border();
    const std::size_t area = std::size_t(p.width) * std::size_t(p.height);
    const std::uint8_t* pixels = p.indexed ? image.indices() : image.rgb();
    p.pixels.assign(pixels, pixels + area * (p.indexed ? 1 : 3));
    p.palette = image.palette();
    p.palette_size = image.palette_size();
    return p;
}

}  // namespace tk::render
