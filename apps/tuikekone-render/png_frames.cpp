#include "png_frames.hpp"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <regex>

#include "export/frame_scaler.hpp"
#include "output_file.hpp"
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
bool encode_rows(png_structp png, png_infop info, FrameScaler& image) {
    if (setjmp(png_jmpbuf(png))) return false;
    const bool indexed = !image.has_border();
    const int width = image.width(), height = image.height();
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (indexed) {
        for (int i = 0; i < image.palette_size(); ++i) {
            palette[i] = {image.palette()[i * 3u], image.palette()[i * 3u + 1],
                          image.palette()[i * 3u + 2]};
        }
        png_set_PLTE(png, info, palette, image.palette_size());
    }
    // Scaled pictures repeat rows and pixels: the Up filter turns a repeated row into zeros,
    // and run-length matching at the fastest level is plenty for that (measured: a third
    // faster than the default strategy, the files a few per cent larger).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    const std::uint8_t* pixels = indexed ? image.indices() : image.rgb();
    const std::size_t stride = std::size_t(width) * (indexed ? 1 : 3);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(pixels + std::size_t(y) * stride));
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

void encode_png(FrameScaler& image, std::vector<std::uint8_t>& out) {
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

PngFrames::PngFrames(std::filesystem::path dir, const volatile std::sig_atomic_t* interrupted)
    : dir_(std::move(dir)), interrupted_(interrupted) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir_, ec)) {
        created_dir_ = std::filesystem::create_directories(dir_, ec);
        if (ec)
            throw RenderError("cannot make the directory " + dir_.string() + ": " + ec.message());
    }
    if (::access(dir_.c_str(), W_OK) != 0) {
        throw RenderError("cannot write in " + dir_.string() + ": " + errno_text(errno));
    }
}

PngFrames::~PngFrames() {
    if (finished_) return;
    std::error_code ignored;
    for (std::uint64_t i = 0; i < count_; ++i) {
        auto other = elsewhere_.find(i);
        if (other == elsewhere_.end()) {
            std::filesystem::remove(frame_path(i), ignored);
        } else if (!other->second.empty()) {
            std::filesystem::remove(other->second, ignored);
        }
    }
    if (created_dir_) std::filesystem::remove(dir_, ignored);
}

std::filesystem::path PngFrames::frame_path(std::uint64_t index) const {
    char name[32];
    std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(index));
    return dir_ / name;
}

// The frame before, when it was written as a file of its own name, is given this name too
// (a hard link): the same bytes, neither encoded nor written again. False when that cannot
// be done here (the name is a link or a special file, the file system has no hard links).
bool PngFrames::link_previous(const std::filesystem::path& path) {
    if (count_ == 0 || elsewhere_.count(count_ - 1) != 0) return false;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return false;
    const std::filesystem::path temp = dir_ / ("." + path.filename().string() + ".link");
    ::unlink(temp.c_str());
    if (::link(frame_path(count_ - 1).c_str(), temp.c_str()) != 0) return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void PngFrames::write(FrameScaler& image, bool changed) {
    const std::filesystem::path path = frame_path(count_);
    if (!changed && !png_.empty() && link_previous(path)) {
        ++count_;
        return;
    }
    if (changed || png_.empty()) encode_png(image, png_);
    OutputFile file(path, interrupted_);
    file.write(png_.data(), png_.size());
    file.commit();
    if (file.written() != path) elsewhere_[count_] = file.written();
    ++count_;
}

void PngFrames::finish() {
    finished_ = true;
    static const std::regex numbered("[0-9]{6,}\\.png");
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
        const std::string name = entry.path().filename().string();
        // Only what a render writes: a link, FIFO or device of that name stays.
        if (!std::regex_match(name, numbered) || !entry.is_regular_file(ec) ||
            entry.is_symlink(ec)) {
            continue;
        }
        if (std::stoull(name.substr(0, name.size() - 4)) >= count_) {
            std::filesystem::remove(entry.path(), ec);
        }
    }
}

}  // namespace tk::render
