/*
 * Encodes an S3mSong as Scream Tracker 3 bytes. The 96-byte header is followed by the raw order
 * list and two tables of 16-bit parapointers, one for instruments and one for patterns. Then come
 * 80-byte instrument headers, packed patterns and sample data, each part starting on a 16-byte
 * boundary. A parapointer is the part's offset divided by 16. Instrument headers are written
 * before their sample data exists, and each one's sample position is patched in once the data's
 * offset is known. pack_pattern produces each pattern's packed form.
 */
#include "s3m_writer.hpp"

#include <algorithm>
#include <stdexcept>

namespace tk::tools {
namespace {

// S3M values are little-endian.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, (value >> 16) & 0xFFFF);
}

void put_text(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text,
              std::size_t width) {
    for (std::size_t i = 0; i < width && i < text.size(); ++i) {
        out[at + i] = static_cast<std::uint8_t>(text[i]);
    }
}

// Parapointers count 16-byte paragraphs: every part starts on a paragraph boundary.
std::size_t align(std::vector<std::uint8_t>& out) {
    while (out.size() % 16) out.push_back(0);
    // Returns the padded size, which is the offset where the next part begins.
    return out.size();
}

std::uint8_t s3m_note(int note) {
    if (note == kNoNote) return 255;
    // Notes 0..95 cover octaves 0..7.
    if (note < 0 || note >= 8 * 12) throw std::out_of_range("S3M note outside C-0..B-7");
    // Octave in the high nibble, semitone in the low: note(4, C) = 48 gives 0x40. An empty note is
    // 255.
    return static_cast<std::uint8_t>(((note / 12) << 4) | (note % 12));
}

std::vector<std::uint8_t> pack_pattern(const Pattern& pattern, int channels) {
    // The first two bytes hold the packed length, filled in at the end.
    std::vector<std::uint8_t> out(2, 0);
    for (int row = 0; row < kPatternRows; ++row) {
        for (int ch = 0; ch < channels; ++ch) {
            const Cell* c = pattern.find(row, ch);
            if (!c) continue;
            // The channel number sits in the low five bits. Flag 0x20 adds note and instrument
            // bytes, 0x40 a volume byte and 0x80 command and parameter bytes.
            std::uint8_t what = static_cast<std::uint8_t>(ch);
            // An instrument without a note still writes the pair, with note byte 255.
            bool has_note = c->note != kNoNote || c->instrument != 0;
            bool has_volume = c->volume != kNoVolume;
            bool has_command = c->effect != 0;
            // A cell with nothing in it writes no bytes at all.
            if (!has_note && !has_volume && !has_command) continue;
            if (has_note) what |= 0x20;
            if (has_volume) what |= 0x40;
            if (has_command) what |= 0x80;
            out.push_back(what);
            if (has_note) {
                out.push_back(s3m_note(c->note));
                out.push_back(c->instrument);
            }
            if (has_volume) out.push_back(static_cast<std::uint8_t>(std::clamp(c->volume, 0, 64)));
            if (has_command) {
                if (c->effect < 'A' || c->effect > 'Z') {
                    throw std::invalid_argument("S3M commands are the letters A..Z");
                }
                // Letters map to command numbers from 1: 'A' gives 1 and 'T' gives 20.
                out.push_back(static_cast<std::uint8_t>(c->effect - 'A' + 1));
                out.push_back(c->param);
            }
        }
        // Every one of the 64 rows ends with a zero byte, so an empty pattern packs to 2 + 64 = 66
        // bytes.
        out.push_back(0);  // end of row
    }
    // The stored length counts the two length bytes themselves.
    put16(out, 0, out.size());
    return out;
}

}  // namespace

std::vector<std::uint8_t> encode_s3m(const S3mSong& song) {
    if (song.channels < 1 || song.channels > 16) throw std::invalid_argument("1..16 channels");
    if (song.orders.empty() || song.orders.size() > 255) {
        throw std::invalid_argument("an S3M order list has 1..255 entries");
    }
    std::size_t pattern_count = song.patterns.size();
    for (std::uint8_t o : song.orders) {
        // The skip and end markers (254 and 255) name no pattern, so they do not raise the pattern
        // count.
        if (o < kS3mSkipOrder) pattern_count = std::max<std::size_t>(pattern_count, o + 1u);
    }
    const std::size_t instrument_count = song.samples.size();

    std::vector<std::uint8_t> out(96, 0);
    put_text(out, 0, song.title, 28);
    // 1Ah follows the 28-byte title, and type 16 marks an S3M module.
    out[28] = 0x1A;
    out[kS3mTypeAt] = 16;
    put16(out, 32, song.orders.size());
    put16(out, 34, instrument_count);
    put16(out, 36, pattern_count);
    put16(out, 38, 0);
    put16(out, 40, 0x1320);  // written by Scream Tracker 3.20
    // Format 2 declares unsigned samples, which the XOR on the sample bytes below produces.
    put16(out, 42, 2);       // unsigned samples
    put_text(out, kS3mSignatureAt, "SCRM", 4);
    out[48] = song.global_volume;
    out[49] = song.speed;
    out[50] = song.tempo;
    out[51] = song.master_volume;
    out[52] = 0;
    out[53] = 0;  // no panning table
    for (int ch = 0; ch < 32; ++ch) {
        // Left channels 0..7, right 8..15, alternating; 255 unused.
        out[64 + ch] = ch < song.channels ? static_cast<std::uint8_t>((ch % 2) * 8 + ch / 2) : 255;
    }
    // The order list starts at offset 96 and keeps 254 and 255 as they are.
    out.insert(out.end(), song.orders.begin(), song.orders.end());
    const std::size_t instrument_pointers = out.size();
    // Both pointer tables are reserved as zeros and filled in as each part is placed.
    out.resize(out.size() + 2 * instrument_count, 0);
    const std::size_t pattern_pointers = out.size();
    out.resize(out.size() + 2 * pattern_count, 0);

    std::vector<std::size_t> instrument_at(instrument_count);
    for (std::size_t i = 0; i < instrument_count; ++i) {
        instrument_at[i] = align(out);
        put16(out, instrument_pointers + 2 * i, instrument_at[i] / 16);
        out.resize(out.size() + 80, 0);
        const S3mSample& s = song.samples[i];
        std::size_t at = instrument_at[i];
        out[at] = 1;  // a sampled instrument
        // Length, loop start and loop end are counts of 8-bit samples; loop points are 0 when
        // looping is off.
        put32(out, at + 16, s.data.size());
        put32(out, at + 20, s.loop ? s.loop_start : 0);
        put32(out, at + 24, s.loop ? s.loop_end : 0);
        out[at + 28] = std::min<std::uint8_t>(s.volume, 64);
        // Bit 0 of the flags byte turns looping on.
        out[at + 31] = s.loop ? 1 : 0;
        put32(out, at + 32, s.c2_speed);
        put_text(out, at + 48, s.name, 28);
        put_text(out, at + 76, "SCRS", 4);
    }
    for (std::size_t p = 0; p < pattern_count; ++p) {
        static const Pattern kEmpty;
        const Pattern& pattern = p < song.patterns.size() ? song.patterns[p] : kEmpty;
        std::size_t at = align(out);
        put16(out, pattern_pointers + 2 * p, at / 16);
        auto packed = pack_pattern(pattern, song.channels);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (std::size_t i = 0; i < instrument_count; ++i) {
        std::size_t at = align(out);
        // The sample's paragraph number is 24 bits: a high byte, then a low word.
        std::size_t paragraph = at / 16;
        // The paragraph number is split across byte 13 (high byte) and bytes 14..15 (low word).
        // Offset 12340h is paragraph 1234h, giving byte 13 = 0 and a word of 1234h.
        out[instrument_at[i] + 13] = static_cast<std::uint8_t>((paragraph >> 16) & 0xFF);
        put16(out, instrument_at[i] + 14, paragraph & 0xFFFF);
        for (std::int8_t v : song.samples[i].data)
            out.push_back(static_cast<std::uint8_t>(v ^ 0x80));
    }
    return out;
}

}  // namespace tk::tools
