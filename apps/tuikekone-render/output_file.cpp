#include "output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "render_error.hpp"

namespace tk::render {

std::string errno_text(int error) {
    return std::strerror(error);
}

OutputFile::OutputFile(std::filesystem::path path, bool open_stream) : path_(std::move(path)) {
    std::filesystem::path dir = path_.parent_path();
    if (dir.empty()) dir = ".";
    temp_ = dir / ("." + path_.filename().string() + ".part-" + std::to_string(::getpid()));
    int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw RenderError("cannot write " + path_.string() + ": " + errno_text(errno));
    }
    if (!open_stream) {
        ::close(fd);
        return;
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        throw RenderError("cannot write " + path_.string() + ": " + errno_text(errno));
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
    }
}

void OutputFile::write(const void* data, std::size_t size) {
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) {
        throw RenderError("cannot write " + path_.string() + ": " + errno_text(errno));
    }
}

void OutputFile::commit() {
    if (file_ != nullptr) {
        const bool failed = std::fflush(file_) != 0 || std::ferror(file_) != 0;
        const int error = errno;
        const bool close_failed = std::fclose(file_) != 0;
        file_ = nullptr;
        if (failed || close_failed) {
            throw RenderError("cannot write " + path_.string() + ": " + errno_text(error));
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp_, path_, ec);
    if (ec) throw RenderError("cannot write " + path_.string() + ": " + ec.message());
    committed_ = true;
}

}  // namespace tk::render
