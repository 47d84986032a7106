/*
 * Writes a 44-byte RIFF/WAVE header and then the raw frames through an OutputFile. A regular file
 * starts with sizes of zero, and finish() writes the real sizes over them. An output written in
 * place cannot go back, so it keeps the unknown sizes. write counts frames and refuses any write
 * that would take the data past what the 32-bit RIFF size can hold.
 */
#include "wav_writer.hpp"

#include <array>
#include <bit>

#include "platform/audio.hpp"
#include "render_error.hpp"

namespace tk::render {
namespace {

// The samples are copied to the file byte for byte, and WAV data is little-endian, so only a
// little-endian host writes them correctly.
static_assert(std::endian::native == std::endian::little, "WAV samples are written as stored");

constexpr std::uint32_t kBytesPerFrame = kAudioChannels * 2;
// The RIFF size field holds 36 plus the data bytes and must fit in 32 bits, which caps the data at
// FFFFFFFFh - 36 bytes.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path,
                     const volatile std::sig_atomic_t* interrupted)
    : out_(path, interrupted) {
    // A placeholder of zero is written when the file can be rewritten later; in place, the sizes
    // stay unknown.
    const auto h = header(out_.in_place() ? std::nullopt : std::optional<std::uint32_t>(0));
    out_.write(h.data(), h.size());
}

std::array<std::uint8_t, 44> WavWriter::header(std::optional<std::uint32_t> data_bytes) {
    constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
    std::array<std::uint8_t, 44> h{};
    auto tag = [&](std::size_t at, const char* t) {
        for (int i = 0; i < 4; ++i) h[at + i] = std::uint8_t(t[i]);
    };
    tag(0, "RIFF");
    // The RIFF size counts everything after its own first 8 bytes: the 36 remaining header bytes
    // plus the data.
    put32(&h[4], data_bytes ? 36 + *data_bytes : kUnknown);
    tag(8, "WAVE");
    tag(12, "fmt ");
    put32(&h[16], 16);
    put16(&h[20], 1);  // PCM
    put16(&h[22], kAudioChannels);
    put32(&h[24], kAudioRate);
    // The byte rate and block alignment come from the bytes per frame: two channels give 4 bytes
    // per frame.
    put32(&h[28], kAudioRate * kBytesPerFrame);
    put16(&h[32], kBytesPerFrame);
    put16(&h[34], 16);
    tag(36, "data");
    put32(&h[40], data_bytes ? *data_bytes : kUnknown);
    return h;
}

void WavWriter::write(const std::int16_t* frames, std::size_t count) {
    // The check includes the frames already written, so a stream too long for the format fails at
    // the first write that would overflow the size.
    if ((frames_ + count) * kBytesPerFrame > kMaxDataBytes) {
        throw RenderError("cannot write " + out_.path().string() +
                          ": longer than a WAV file holds");
    }
    out_.write(frames, count * kBytesPerFrame);
    frames_ += count;
}

void WavWriter::write_silence(std::size_t count) {
    static const std::array<std::int16_t, 4096 * kAudioChannels> zeros{};
    while (count > 0) {
        const std::size_t n = std::min<std::size_t>(count, 4096);
        write(zeros.data(), n);
        count -= n;
    }
}

void WavWriter::finish() {
    if (!out_.in_place()) {
        // The product fits in 32 bits because write never lets the total pass kMaxDataBytes.
        const auto h = header(static_cast<std::uint32_t>(frames_ * kBytesPerFrame));
        out_.write_at(0, h.data(), h.size());
    }
    out_.commit();
}

}  // namespace tk::render
