/*
 * Checks a module's bytes before playing: the format's signature and header values, then that the
 * file holds every byte its header points to. check_module sends MOD bytes to check_mod and every
 * other player's bytes to check_s3m. Each check returns kErrorInvalid when the bytes are not that
 * format and kErrorShort when they end too soon. When every test passes, the result is empty.
 */
#include "music/module_check.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "music/music.hpp"

namespace tk {
namespace {

constexpr std::size_t kModSamples = 31;
constexpr std::size_t kModRows = 64;

constexpr std::size_t kS3mHeader = 96;
constexpr std::uint8_t kS3mSkipOrder = 254;
constexpr std::uint8_t kS3mEndOrder = 255;

// Whether the song reaches a pattern: the player passes over skip markers and stops at the
// end marker. A song that reaches none never makes a sound nor moves on.
bool s3m_has_playable_order(std::span<const std::uint8_t> orders) {
    for (std::uint8_t o : orders) {
        if (o == kS3mEndOrder) return false;
        if (o != kS3mSkipOrder) return true;
    }
    // An empty table, or one holding only skip markers, has nothing to play.
    return false;
}

// MOD header fields are big-endian; the S3M fields read with le16 and le32 are little-endian.
std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(le16(b, at)) | static_cast<std::uint32_t>(le16(b, at + 2))
                                                         << 16;
}

bool is_digit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

std::optional<std::string> check_mod(std::span<const std::uint8_t> b) {
    // The whole header up to the first pattern must be there before the signature, order table or
    // sample lengths are read.
    if (b.size() < kModPatternsAt) return kErrorInvalid;
    const int channels = mod_signature_channels(b.subspan<kModSignatureAt, 4>());
    if (channels == 0) return kErrorInvalid;
    const std::size_t song_length = b[kModSongLengthAt];
    // The song plays between 1 and 128 order entries.
    if (song_length == 0 || song_length > 128) return kErrorInvalid;

    // ProTracker stores as many patterns as the highest number anywhere in the order
    // table names, played or not.
    std::size_t patterns =
        1 + *std::max_element(b.begin() + kModOrdersAt, b.begin() + kModOrdersAt + 128);
    std::size_t samples = 0;
    // Each of the 31 sample headers is 30 bytes long from offset 20, with its length at offset 22
    // counted in 16-bit words. Sample 0's length lies at 42, so 0x1000 words is 8192 bytes.
    for (std::size_t i = 0; i < kModSamples; ++i) samples += 2u * be16(b, 20 + 30 * i + 22);
    // Each pattern holds 64 rows of 4 bytes per channel: 1024 bytes with four channels.
    const std::size_t pattern_bytes = kModRows * 4 * static_cast<std::size_t>(channels);
    if (b.size() < kModPatternsAt + patterns * pattern_bytes + samples) return kErrorShort;
    return std::nullopt;
}

std::optional<std::string> check_s3m(std::span<const std::uint8_t> b) {
    // The signature at offset 44 needs 48 bytes, and byte 29 must be 16.
    if (b.size() < 48 || std::memcmp(b.data() + 44, "SCRM", 4) != 0 || b[29] != 16) {
        return kErrorInvalid;
    }
    if (b.size() < kS3mHeader) return kErrorShort;
    const std::size_t orders = le16(b, 32);
    const std::size_t instruments = le16(b, 34);
    const std::size_t patterns = le16(b, 36);
    // The order table follows the 96-byte header. After it come the two-byte instrument pointers,
    // then the two-byte pattern pointers.
    const std::size_t pointers = kS3mHeader + orders;
    if (b.size() < pointers + 2 * (instruments + patterns)) return kErrorShort;
    if (!s3m_has_playable_order(b.subspan(kS3mHeader, orders))) return kErrorInvalid;

    for (std::size_t i = 0; i < instruments; ++i) {
        // Pointers count 16-byte units, and 0 means there is none.
        const std::size_t at = 16u * le16(b, pointers + 2 * i);
        if (at == 0) continue;
        // Every instrument pointed to needs its 80-byte header.
        if (b.size() < at + 80) return kErrorShort;
        if (b[at] != 1) continue;  // only sampled instruments carry data
        const std::size_t data_at =
            16u * (static_cast<std::size_t>(b[at + 13]) << 16 | le16(b, at + 14));
        std::size_t length = le32(b, at + 16);
        const std::uint8_t flags = b[at + 31];
        if (flags & 2) length *= 2;  // stereo
        if (flags & 4) length *= 2;  // 16-bit
        // A zero length needs no data, wherever its pointer points.
        if (length > 0 && b.size() < data_at + length) return kErrorShort;
    }
    for (std::size_t i = 0; i < patterns; ++i) {
        const std::size_t at = 16u * le16(b, pointers + 2 * (instruments + i));
        if (at == 0) continue;  // an empty pattern
        if (b.size() < at + 2) return kErrorShort;
        const std::size_t packed = le16(b, at);
        // The pattern's first two bytes give its packed size, counted from where the pattern
        // begins.
        if (b.size() < at + packed) return kErrorShort;
    }
    return std::nullopt;
}

}  // namespace

int mod_signature_channels(std::span<const std::uint8_t, 4> s) {
    auto is = [&](const char* text) { return std::memcmp(s.data(), text, 4) == 0; };
    if (is("M.K.") || is("M!K!") || is("M&K!") || is("FLT4") || is("EXO4") || is("N.T.")) return 4;
    if (is("FLT8") || is("EXO8") || is("CD81") || is("OKTA") || is("OCTA")) return 8;
    // "1CHN" .. "9CHN"
    if (is_digit(s[0]) && s[0] != '0' && std::memcmp(s.data() + 1, "CHN", 3) == 0)
        return s[0] - '0';
    // "10CH" .. "32CH" and "10CN" .. "32CN"
    if (is_digit(s[0]) && is_digit(s[1]) && s[2] == 'C' && (s[3] == 'H' || s[3] == 'N')) {
        int n = (s[0] - '0') * 10 + (s[1] - '0');
        // Two digits outside 10..32, such as "33CH" or "09CH", give 0.
        return n >= 10 && n <= 32 ? n : 0;
    }
    // "TDZ1" .. "TDZ3"
    if (std::memcmp(s.data(), "TDZ", 3) == 0 && s[3] >= '1' && s[3] <= '3') return s[3] - '0';
    // Any other four bytes are not a signature that this code knows.
    return 0;
}

std::optional<std::string> check_module(std::span<const std::uint8_t> bytes, ModulePlayer player) {
    return player == ModulePlayer::mod ? check_mod(bytes) : check_s3m(bytes);
}

}  // namespace tk
