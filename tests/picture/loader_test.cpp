#include "picture/loader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "dos/console.hpp"
#include "pcx_writer.hpp"
#include "picture/screen.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/program_exit.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kUntouched = 0xEE;
constexpr std::uint8_t kPad = 0x1A;

// The block the loader writes into, with guard areas either side of it.
struct GuardedBlock {
    std::array<std::uint8_t, 4096> before;
    Block block;
    std::array<std::uint8_t, 4096> after;
};

struct LoaderCase {
    std::string label;
    std::optional<Bytes> file;  // nothing: no such file
    bool directory = false;     // a directory stands where the file should be
    std::uint16_t pending_before = 0;
    Bytes expected;  // all 65536 bytes of the block afterwards
    ColourTable palette{};
    std::uint16_t pending_after = 0;
};

void PrintTo(const LoaderCase& c, std::ostream* os) {
    *os << c.label;
}

Bytes untouched_block() {
    return Bytes(kBlockSize, kUntouched);
}

// Runs of every length, literal codes of C0h and above, and 0Dh, 0Ah, 1Ah among the pixels.
tools::Picture pattern_picture() {
    tools::Picture p;
    p.pixels.resize(64000);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            std::uint8_t v =
                static_cast<std::uint8_t>(y < 100 ? (x / (1 + y % 70)) * 29 + y : x * 7 + y * 3);
            p.pixels[320 * y + x] = v;
        }
    }
    for (int i = 0; i < 768; ++i) p.colours[i] = static_cast<std::uint8_t>(i * 11 + 3);
    p.colours[0] = 255;
    p.colours[1] = 3;
    p.colours[2] = 0x1A;
    return p;
}

ColourTable shifted(const std::array<std::uint8_t, 768>& colours) {
    ColourTable t;
    for (int i = 0; i < 768; ++i) t[i] = static_cast<std::uint8_t>(colours[i] >> 2);
    return t;
}

ColourTable filled(std::uint8_t v) {
    ColourTable t;
    t.fill(v);
    return t;
}

Bytes with_stream(const Bytes& stream) {
    Bytes b = untouched_block();
    for (std::size_t i = 0; i < stream.size(); ++i) b[i & 0xFFFF] = stream[i];
    return b;
}

// A PCX file from hand-made row codes.
Bytes pcx_file(const Bytes& codes, std::uint8_t separator,
               const std::array<std::uint8_t, 768>& colours) {
    Bytes f(128 + codes.size() + 1 + colours.size(), 0);
    f[0] = 0x0A;
    std::copy(codes.begin(), codes.end(), f.begin() + 128);
    f[128 + codes.size()] = separator;
    std::copy(colours.begin(), colours.end(), f.end() - 768);
    return f;
}

void literal_row(Bytes& codes, Bytes& stream, int count, std::uint8_t seed) {
    for (int x = 0; x < count; ++x) {
        std::uint8_t v = static_cast<std::uint8_t>((x + seed) % 0xBF);
        codes.push_back(v);
        stream.push_back(v);
    }
}

std::vector<LoaderCase> loader_cases() {
    std::vector<LoaderCase> cases;
    const tools::Picture pic = pattern_picture();
    const Bytes standard = tools::encode_pcx(pic);
    const Bytes standard_pixels = with_stream(pic.pixels);
    const ColourTable standard_palette = shifted(pic.colours);

    cases.push_back({"StandardPcx", standard, false, 0, standard_pixels, standard_palette});
    {
        Bytes f = standard;
        f.insert(f.end(), 3000, 0xC5);
        cases.push_back(
            {"BytesAfterTheColoursAreNotRead", f, false, 0, standard_pixels, standard_palette});
    }
    {
        // Only byte 0 counts: this header claims a 16-colour 100x50 picture.
        Bytes f = standard;
        for (int i = 1; i < 128; ++i) f[i] = static_cast<std::uint8_t>(i * 37);
        f[3] = 4;
        f[8] = 99;
        f[9] = 0;
        f[10] = 49;
        f[11] = 0;
        cases.push_back({"HeaderIsNotExamined", f, false, 0, standard_pixels, standard_palette});
    }
    for (std::uint8_t sep : {0x00, 0x0A, 0x1A, 0xC3, 0xFF}) {
        Bytes f = standard;
        f[f.size() - 769] = sep;
        cases.push_back(
            {"Separator" + std::to_string(sep), f, false, 0, standard_pixels, standard_palette});
    }
    {
        // Row 0 ends with a run 3 past its end; every later row is 320 literals and starts
        // its count at 0, so the picture grows by 3.
        Bytes codes, stream;
        literal_row(codes, stream, 317, 0);
        codes.insert(codes.end(), {0xC6, 0x77});
        stream.insert(stream.end(), 6, 0x77);
        for (int y = 1; y < 200; ++y) literal_row(codes, stream, 320, static_cast<std::uint8_t>(y));
        cases.push_back({"RunOvershootsRowBy3", pcx_file(codes, 0x0C, pic.colours), false, 0,
                         with_stream(stream), standard_palette});
    }
    {
        // FFh writes 63 bytes, C1h one (a literal C5h), C0h nothing and leaves the count.
        Bytes codes, stream;
        for (int y = 0; y < 200; ++y) {
            codes.insert(codes.end(), {0xC0, 0x99, 0xFF, 0x41, 0xC1, 0xC5, 0xC0, 0x0A});
            stream.insert(stream.end(), 63, 0x41);
            stream.push_back(0xC5);
            literal_row(codes, stream, 320 - 64, static_cast<std::uint8_t>(y));
        }
        cases.push_back({"RunCodesC0C1FF", pcx_file(codes, 0x0C, pic.colours), false, 0,
                         with_stream(stream), standard_palette});
    }
    {
        // Six runs of 63 per row: 378 bytes a row, 75600 in all, so the position wraps.
        Bytes codes, stream;
        for (int y = 0; y < 200; ++y) {
            for (int r = 0; r < 6; ++r)
                codes.insert(codes.end(), {0xFF, static_cast<std::uint8_t>(y)});
            stream.insert(stream.end(), 378, static_cast<std::uint8_t>(y));
        }
        cases.push_back({"WritePositionWrapsIn64KiB", pcx_file(codes, 0x0C, pic.colours), false, 0,
                         with_stream(stream), standard_palette});
    }
    {
        // Runs of length 0 without end: each takes two bytes and writes nothing; the reads
        // past the end are literals, so the rows still end.
        Bytes f(128, 0);
        f[0] = 0x0A;
        f.insert(f.end(), 150001, 0xC0);
        cases.push_back(
            {"EndlessZeroRuns", f, false, 0, with_stream(Bytes(64000, kPad)), filled(kPad >> 2)});
    }
    {
        // All-literal rows, cut inside row 100: the rest are 1Ah pixels, colours 6.
        Bytes codes, stream;
        for (int y = 0; y < 200; ++y)
            literal_row(codes, stream, 320, static_cast<std::uint8_t>(y * 5));
        Bytes f = pcx_file(codes, 0x0C, pic.colours);
        const std::size_t keep = 128 + 320 * 100 + 17;
        f.resize(keep);
        Bytes expected(stream.begin(), stream.begin() + (keep - 128));
        expected.resize(64000, kPad);
        cases.push_back({"PcxCutInTheRows", f, false, 0, with_stream(expected), filled(kPad >> 2)});
        // Cut right after a run code: the missing value byte is 1Ah as well.
        f.push_back(0xC5);
        cases.push_back(
            {"PcxCutAfterARunCode", f, false, 0, with_stream(expected), filled(kPad >> 2)});
    }
    {
        Bytes f = standard;
        f.resize(f.size() - 768 + 100);
        ColourTable palette = filled(kPad >> 2);
        for (int i = 0; i < 100; ++i) palette[i] = standard_palette[i];
        cases.push_back({"PcxCutInTheColours", f, false, 0, standard_pixels, palette});
    }
    cases.push_back({"OnlyThePcxMark", Bytes{0x0A}, false, 0, with_stream(Bytes(64000, kPad)),
                     filled(kPad >> 2)});
    cases.push_back(
        {"EmptyFileIsRawOf26", Bytes{}, false, 0, with_stream(Bytes(64000, kPad)), filled(kPad)});
    {
        // The lead byte is dropped; 0Dh, 0Ah, 1Ah are ordinary; colours above 63 stay.
        Bytes pixels(64000);
        for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
        std::array<std::uint8_t, 768> colours;
        for (int i = 0; i < 768; ++i) colours[i] = static_cast<std::uint8_t>(255 - i);
        ColourTable palette;
        std::copy(colours.begin(), colours.end(), palette.begin());
        for (std::uint8_t lead : {0x00, 0x0B, 0x1A, 0xFF}) {
            cases.push_back({"Raw" + std::to_string(lead), tools::encode_raw(pixels, colours, lead),
                             false, 0, with_stream(pixels), palette});
        }
        Bytes f = tools::encode_raw(pixels, colours);
        f.insert(f.end(), 100, 0x0A);
        cases.push_back(
            {"RawBytesAfterTheColoursAreNotRead", f, false, 0, with_stream(pixels), palette});
        f = tools::encode_raw(pixels, colours);
        f.resize(1 + 1000);
        Bytes expected(pixels.begin(), pixels.begin() + 1000);
        expected.resize(64000, kPad);
        cases.push_back({"RawCutShort", f, false, 0, with_stream(expected), filled(kPad)});
    }
    // A file that cannot be opened loads as an empty one, and closing it, never opened,
    // leaves 103 pending; an error already pending from elsewhere stays the one reported.
    cases.push_back({"MissingFile", std::nullopt, false, 0, with_stream(Bytes(64000, kPad)),
                     filled(kPad), 103});
    cases.push_back({"DirectoryInstead", std::nullopt, true, 0, with_stream(Bytes(64000, kPad)),
                     filled(kPad), 103});
    cases.push_back({"ErrorAlreadyPending", standard, false, 101, with_stream(Bytes(64000, kPad)),
                     filled(kPad), 101});
    return cases;
}

int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

class LoadPicture : public ::testing::TestWithParam<LoaderCase> {};

TEST_P(LoadPicture, FillsTheBlockAndPaletteAndNothingElse) {
    const LoaderCase& c = GetParam();
    test::TempDir dir;
    const std::filesystem::path path = dir / "PIC.PCX";
    if (c.file) dir.write("PIC.PCX", *c.file);
    if (c.directory) std::filesystem::create_directory(path);

    IoStatus io;
    ColourTable palette;
    palette.fill(0x77);
    io.pending = c.pending_before;
    auto guarded = std::make_unique<GuardedBlock>();
    guarded->before.fill(0x5C);
    guarded->after.fill(0x5C);
    guarded->block.fill(kUntouched);
    const int descriptors = open_descriptors();

    load_picture(io, path, guarded->block.data(), 320, 200, palette);

    EXPECT_EQ(io.pending, c.pending_after);
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(palette, c.palette);
    std::size_t first_wrong = kBlockSize;
    for (std::size_t i = 0; i < kBlockSize && first_wrong == kBlockSize; ++i) {
        if (guarded->block[i] != c.expected[i]) first_wrong = i;
    }
    EXPECT_EQ(first_wrong, kBlockSize) << "first differing position";
    for (std::uint8_t b : guarded->before) ASSERT_EQ(b, 0x5C);
    for (std::uint8_t b : guarded->after) ASSERT_EQ(b, 0x5C);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LoadPicture, ::testing::ValuesIn(loader_cases()),
                         [](const auto& info) { return info.param.label; });

TEST(LoadPicture, UnopenableFileStopsTheNextGuardedOperation) {
    test::TempDir dir;
    HeadlessPlatform platform;
    IoStatus io;
    Console console(platform, io);
    ColourTable palette;
    auto block = std::make_unique<Block>();
    load_picture(io, dir / "GONE.PCX", block->data(), 320, 200, palette);
    // Later pictures load as all 26s too, and the error stays the one of the first.
    dir.write("HERE.PCX", tools::encode_pcx(pattern_picture()));
    load_picture(io, dir / "HERE.PCX", block->data(), 320, 200, palette);
    EXPECT_EQ((*block)[12345], 26);
    EXPECT_EQ(io.pending, 103);
    try {
        console.check_io(0x0123);
        FAIL() << "no I/O error stop";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 103);
    }
    const std::string line = platform.vga().text.row_text(0);
    EXPECT_EQ(line.rfind("Runtime error 103 at ", 0), 0u) << line;
    EXPECT_EQ(line.back(), '.') << line;
}

}  // namespace
}  // namespace tk
