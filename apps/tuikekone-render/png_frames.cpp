#include "png_frames.hpp"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <regex>
#include <thread>

#include "export/frame_scaler.hpp"
#include "output_file.hpp"
#include "render_error.hpp"

namespace tk::render {

namespace {

// The other cores encode; this thread runs the show and draws the frames meanwhile.
unsigned encoding_threads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

}  // namespace

PngFrames::PngFrames(std::filesystem::path dir, const volatile std::sig_atomic_t* interrupted)
    : dir_(std::move(dir)), interrupted_(interrupted), workers_(encoding_threads()) {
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
    for (std::uint64_t i = 0; i < written_; ++i) {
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
    if (written_ == 0 || elsewhere_.count(written_ - 1) != 0) return false;
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return false;
    const std::filesystem::path temp = dir_ / ("." + path.filename().string() + ".link");
    ::unlink(temp.c_str());
    if (::link(frame_path(written_ - 1).c_str(), temp.c_str()) != 0) return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void PngFrames::write(FrameScaler& image, bool changed) {
    const bool same = !changed && encoded_any_;
    if (!same) {
        workers_.give(snapshot(image));
        encoded_any_ = true;
    }
    same_as_before_.push_back(same);
    ++count_;
    store(workers_.capacity() - 1);
}

void PngFrames::store(std::size_t most) {
    while (!same_as_before_.empty()) {
        const bool same = same_as_before_.front();
        if (!same) {
            if (workers_.pending() <= most && !workers_.oldest_ready()) return;
            png_ = workers_.take_oldest();
        }
        store_frame(same);
        same_as_before_.pop_front();
    }
}

void PngFrames::store_frame(bool same) {
    const std::filesystem::path path = frame_path(written_);
    if (same && link_previous(path)) {
        ++written_;
        return;
    }
    OutputFile file(path, interrupted_);
    file.write(png_.data(), png_.size());
    file.commit();
    if (file.written() != path) elsewhere_[written_] = file.written();
    ++written_;
}

void PngFrames::finish() {
    store(0);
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
        if (std::stoull(name.substr(0, name.size() - 4)) >= written_) {
            std::filesystem::remove(entry.path(), ec);
        }
    }
}

}  // namespace tk::render
