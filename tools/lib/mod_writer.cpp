/*
 * Encodes a ModSong as ProTracker MOD bytes. It checks the limits first, then fills a fixed
 * 1084-byte header. The header holds the title, 30-byte sample records from offset 20, song
 * length, restart byte, the order table at 952 and the signature at 1080. After it come the
 * pattern cells, four bytes each, for 64 rows times song.channels, and then every sample's bytes
 * in order. mod_period turns note numbers into the periods stored in each cell.
 */
#include "mod_writer.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tk::tools {
namespace {

// Indexed by note - 12. Each row is an octave, and its periods are roughly half those of the row
// above.
constexpr std::array<std::uint16_t, 36> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // C-1 .. B-1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // C-2 .. B-2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // C-3 .. B-3
};

void put_text(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text,
              std::size_t width) {
    for (std::size_t i = 0; i < width && i < text.size(); ++i) {
        out[at + i] = static_cast<std::uint8_t>(text[i]);
    }
}

// MOD header words are big-endian: the high byte comes first.
void put_be16(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

std::uint16_t mod_period(int note) {
    if (note == kNoNote) return 0;
    // kNoNote becomes period 0, an empty note slot; anything else outside 12..47 throws.
    if (note < 12 || note > 47) throw std::out_of_range("MOD note outside C-1..B-3");
    return kPeriods[static_cast<std::size_t>(note - 12)];
}

std::vector<std::uint8_t> encode_mod(const ModSong& song) {
    if (song.samples.size() > 31) throw std::invalid_argument("a MOD holds 31 samples");
    if (song.orders.empty() || song.orders.size() > 128) {
        throw std::invalid_argument("a MOD order list has 1..128 entries");
    }
    if (song.signature.size() != 4) throw std::invalid_argument("a MOD signature has 4 bytes");

    std::vector<std::uint8_t> out(kModPatternsAt, 0);
    put_text(out, 0, song.title, 20);
    for (std::size_t i = 0; i < song.samples.size(); ++i) {
        const ModSample& s = song.samples[i];
        std::size_t at = 20 + 30 * i;
        put_text(out, at, s.name, 22);
        // The length is stored in 16-bit words, rounded up. A 3000-byte kick gives 1500, and 33
        // bytes give 17; the padding byte at the end makes that true.
        put_be16(out, at + 22, (s.data.size() + 1) / 2);
        out[at + 24] = s.finetune & 0x0F;
        out[at + 25] = std::min<std::uint8_t>(s.volume, 64);
        if (s.loop_length > 0) {
            put_be16(out, at + 26, s.loop_start / 2);
            put_be16(out, at + 28, s.loop_length / 2);
        } else {
            // With no loop the start stays 0 and the length is one word.
            put_be16(out, at + 28, 1);  // ProTracker's "no loop"
        }
    }
    out[kModSongLengthAt] = static_cast<std::uint8_t>(song.orders.size());
    out[kModRestartAt] = song.restart;
    std::size_t pattern_count = song.patterns.size();
    for (std::size_t i = 0; i < song.orders.size(); ++i) {
        // Unused order slots up to 128 stay 0 from the zero-filled header.
        out[952 + i] = song.orders[i];
        // The pattern count is the larger of patterns.size() and the highest order + 1. Orders
        // naming up to pattern 4 with five patterns give 5.
        pattern_count = std::max<std::size_t>(pattern_count, song.orders[i] + 1u);
    }
    put_text(out, kModSignatureAt, song.signature, 4);

    for (std::size_t p = 0; p < pattern_count; ++p) {
        static const Pattern kEmpty;
        const Pattern& pattern = p < song.patterns.size() ? song.patterns[p] : kEmpty;
        for (int row = 0; row < kPatternRows; ++row) {
            // The channel count comes from song.channels, not from the signature; the two are not
            // checked against each other.
            for (int ch = 0; ch < song.channels; ++ch) {
                Cell cell;
                if (const Cell* c = pattern.find(row, ch)) cell = *c;
                // An out-of-range note throws here, partway through encoding.
                std::uint16_t period = mod_period(cell.note);
                // Cell layout: byte 0 holds the instrument's high nibble and the top 4 period
                // bits; byte 1 the period's low byte. Byte 2 holds the instrument's low nibble and
                // the effect digit, and byte 3 the parameter. Every period fits 12 bits, since the
                // largest is 856.
                out.push_back(static_cast<std::uint8_t>((cell.instrument & 0xF0) | (period >> 8)));
                out.push_back(static_cast<std::uint8_t>(period & 0xFF));
                out.push_back(static_cast<std::uint8_t>(((cell.instrument & 0x0F) << 4) |
                                                        (cell.effect & 0x0F)));
                out.push_back(cell.param);
            }
        }
    }
    for (const ModSample& s : song.samples) {
        for (std::int8_t v : s.data) out.push_back(static_cast<std::uint8_t>(v));
        // An odd-length sample gets one zero byte, matching the rounded-up word length in its
        // record.
        if (s.data.size() % 2) out.push_back(0);
    }
    return out;
}

}  // namespace tk::tools
