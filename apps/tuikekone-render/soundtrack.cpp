/*
 * Collects interleaved 16-bit frames in an unnamed temporary file and counts them, so pad_to can
 * add silence up to a given total. rewound_descriptor flushes the stdio buffer and seeks the
 * descriptor back to its start for a reader. The file is closed with the object.
 */
#include "soundtrack.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/audio.hpp"
#include "render_error.hpp"

namespace tk::render {

Soundtrack::Soundtrack() : file_(std::tmpfile()) {
    if (file_ == nullptr) {
        throw RenderError("cannot make a temporary file for the sound: " + errno_text(errno));
    }
}

Soundtrack::~Soundtrack() {
    std::fclose(file_);
}

void Soundtrack::write(const std::int16_t* frames, std::size_t count) {
    // fwrite counts whole frames of kAudioChannels samples, so a short count means some frame did
    // not reach the file.
    if (std::fwrite(frames, sizeof(std::int16_t) * kAudioChannels, count, file_) != count) {
        throw RenderError("cannot write the temporary file for the sound: " + errno_text(errno));
    }
    frames_ += count;
}

void Soundtrack::pad_to(std::uint64_t frames) {
    static const std::array<std::int16_t, 4096 * kAudioChannels> zeros{};
    while (frames_ < frames) {
        // Zeros go out in pieces of at most 4096 frames; nothing is written when the count is
        // already at or past `frames`.
        write(zeros.data(), std::size_t(std::min<std::uint64_t>(frames - frames_, 4096)));
    }
}

int Soundtrack::rewound_descriptor() {
    // Bytes still in the FILE buffer would be missing from the raw descriptor without this flush.
    if (std::fflush(file_) != 0) {
        throw RenderError("cannot write the temporary file for the sound: " + errno_text(errno));
    }
    const int fd = ::fileno(file_);
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

}  // namespace tk::render
