// Pictures written by other programs load to exactly what netpbm's pcxtoppm reads from them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "picture/loader.hpp"
#include "picture/screen.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

namespace fs = std::filesystem;

// Sample pictures from the Allegro documentation package. The tests that use them skip when it is
// absent.
const fs::path kAllegroData = "/usr/share/doc/allegro5-doc/examples/data";

// Asks the shell whether a program is on the PATH. command -v exits 0 only when the program is
// found.
bool have_tool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// ASSERT inside a void helper returns only from the helper. The calling test goes on but is marked
// failed.
void run(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Single quotes keep a path with spaces as one shell word.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> samples;  // red, green, blue per pixel, row by row

    // The offset is 3 × (y × width + x). For example, pixel (2, 1) of a 320-wide picture starts at
    // sample 966.
    const std::uint8_t* at(int x, int y) const {
        return &samples[3 * (std::size_t(y) * width + x)];
    }
};

// A binary PPM with maxval 255, as pcxtoppm writes it.
Rgb read_ppm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Rgb img;
    // Reads one whitespace-separated header field, first skipping any # comment lines, as PPM
    // allows.
    auto field = [&](auto& value) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        in >> value;
    };
    field(magic);
    field(img.width);
    field(img.height);
    field(maxval);
    // Consumes the single whitespace byte after maxval. The raster starts right after it.
    in.get();
    if (magic != "P6" || maxval != 255) throw std::runtime_error("unexpected PPM " + path.string());
    // Three bytes per pixel: 192000 for 320x200.
    img.samples.resize(3 * std::size_t(img.width) * img.height);
    in.read(reinterpret_cast<char*>(img.samples.data()), std::streamsize(img.samples.size()));
    if (!in) throw std::runtime_error("short PPM " + path.string());
    return img;
}

// Writes a binary PPM with maxval 255, asking colour for each pixel in row order.
void write_ppm(const fs::path& path, int width, int height,
               const std::function<std::array<std::uint8_t, 3>(int, int)>& colour) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto c = colour(x, y);
            out.write(reinterpret_cast<const char*>(c.data()), 3);
        }
    }
}

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Loaded {
    std::unique_ptr<Block> block = std::make_unique<Block>();
    ColourTable palette{};
    std::uint16_t pending = 0;
};

Loaded load(const fs::path& path) {
    IoStatus io;
    Loaded out;
    // The loader fills the block at 320x200 and sets the palette. Any I/O error code is left in
    // io.pending.
    load_picture(io, path, out.block->data(), 320, 200, out.palette);
    out.pending = io.pending;
    return out;
}

// A 256-colour PCX of one plane, the kind the show reads.
void expect_256_colour_header(const std::vector<std::uint8_t>& f) {
    // A 128-byte header, then at the end a 0Ch marker followed by 768 palette bytes.
    ASSERT_GE(f.size(), 128u + 769u);
    // Byte 0 of 0Ah marks a PCX, byte 3 holds bits per pixel and byte 65 the plane count.
    EXPECT_EQ(f[0], 0x0A);
    EXPECT_EQ(f[3], 8) << "bits per pixel";
    EXPECT_EQ(f[65], 1) << "planes";
}

// Every pixel of a 320x200 picture: the loaded index's colour is pcxtoppm's colour / 4.
void expect_same_as_pcxtoppm(const fs::path& pcx, const fs::path& work) {
    const std::vector<std::uint8_t> f = file_bytes(pcx);
    expect_256_colour_header(f);
    const fs::path ppm = work / (pcx.stem().string() + ".ppm");
    // pcxtoppm's output is the reference. Its error output is discarded.
    run("pcxtoppm " + quoted(pcx) + " > " + quoted(ppm) + " 2>/dev/null");
    const Rgb reference = read_ppm(ppm);
    ASSERT_EQ(reference.width, 320);
    ASSERT_EQ(reference.height, 200);

    const Loaded got = load(pcx);
    EXPECT_EQ(got.pending, 0);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The block holds one palette index per pixel, with rows 320 bytes apart.
            const std::uint8_t index = (*got.block)[320 * y + x];
            const std::uint8_t* rgb = reference.at(x, y);
            // Shifting right by 2 brings an 8-bit component into 0..63, so 255 becomes 63. Each
            // component that differs adds one to wrong.
            for (int c = 0; c < 3; ++c) wrong += got.palette[3 * index + c] != (rgb[c] >> 2);
        }
    }
    EXPECT_EQ(wrong, 0) << pcx;
    // The colours are the file's own, divided by 4.
    for (int i = 0; i < 768; ++i) {
        // The loader's palette must equal the file's last 768 bytes, each shifted right by 2.
        ASSERT_EQ(got.palette[i], f[f.size() - 768 + i] >> 2) << i;
    }
}

TEST(LoaderPeer, NetpbmPictures) {
    if (!have_tool("ppmtopcx") || !have_tool("pcxtoppm")) GTEST_SKIP() << "netpbm missing";
    test::TempDir dir;
    // Many colours with every low-bit pattern, and few colours (forced to 8 bits).
    write_ppm(dir / "many.ppm", 320, 200, [](int x, int y) {
        // c takes 250 values, stepping every 5 columns and by 7 every 4 rows. Multiplying by 37
        // and by 91 varies the low bits of the components.
        int c = (x / 5 + (y / 4) * 7) % 250;
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(c * 37 + 1),
                                           static_cast<std::uint8_t>(c * 91 + 2),
                                           static_cast<std::uint8_t>(255 - c)};
    });
    write_ppm(dir / "few.ppm", 320, 200, [](int x, int y) {
        // Five levels, 0, 63, 126, 189 and 252, laid out in tiles 40 wide and 25 high.
        std::uint8_t c = static_cast<std::uint8_t>(((x / 40 + y / 25) % 5) * 63);
        return std::array<std::uint8_t, 3>{c, static_cast<std::uint8_t>(255 - c), 3};
    });
    for (const char* name : {"many", "few"}) {
        const fs::path pcx = dir / (std::string(name) + ".pcx");
        run("ppmtopcx -8bit " + quoted(dir / (std::string(name) + ".ppm")) + " > " + quoted(pcx) +
            " 2>/dev/null");
        expect_same_as_pcxtoppm(pcx, dir.path());
    }
}

TEST(LoaderPeer, ImageMagickPictures) {
    if (!have_tool("convert") || !have_tool("pcxtoppm")) GTEST_SKIP() << "ImageMagick missing";
    test::TempDir dir;
    // Smooth colours, so that the reduction to 256 has work to do.
    write_ppm(dir / "smooth.ppm", 320, 200, [](int x, int y) {
        // x × 255 / 319 is 0 at the left edge and 255 at the right. y runs the same way over 199.
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(x * 255 / 319),
                                           static_cast<std::uint8_t>(y * 255 / 199),
                                           static_cast<std::uint8_t>((x + y) & 0xFF)};
    });
    const fs::path pcx = dir / "smooth.pcx";
    // -colors 256 -type palette asks ImageMagick for an indexed picture of at most 256 colours,
    // written as PCX.
    run("convert " + quoted(dir / "smooth.ppm") + " -colors 256 -type palette PCX:" + quoted(pcx) +
        " 2>/dev/null");
    expect_same_as_pcxtoppm(pcx, dir.path());
}

TEST(LoaderPeer, AllegroPicturesOfThePictureSize) {
    if (!have_tool("pcxtoppm")) GTEST_SKIP() << "netpbm missing";
    // The presence of mysha.pcx alone decides whether the package is there.
    if (!fs::exists(kAllegroData / "mysha.pcx")) GTEST_SKIP() << "allegro5-doc missing";
    test::TempDir dir;
    for (const char* name : {"mysha.pcx", "allegro.pcx"}) {
        expect_same_as_pcxtoppm(kAllegroData / name, dir.path());
    }
}

// A small picture: its rows lie one after another in the block, each as wide as the file's
// line length, and the codes run out long before 200 rows of 320, so the colours are all
// 1Ah / 4 and the picture's own colours are not taken.
TEST(LoaderPeer, AllegroSmallPictureFillsTheBlockFromItsRows) {
    if (!have_tool("pcxtoppm")) GTEST_SKIP() << "netpbm missing";
    const fs::path pcx = kAllegroData / "planet.pcx";
    if (!fs::exists(pcx)) GTEST_SKIP() << "allegro5-doc missing";
    test::TempDir dir;
    const std::vector<std::uint8_t> f = file_bytes(pcx);
    expect_256_colour_header(f);
    // The header's window is Xmin at byte 4, Ymin at 6, Xmax at 8 and Ymax at 10, each
    // little-endian and inclusive. Width is therefore Xmax − Xmin + 1.
    const int width = (f[8] | f[9] << 8) - (f[4] | f[5] << 8) + 1;
    const int height = (f[10] | f[11] << 8) - (f[6] | f[7] << 8) + 1;
    // Bytes per line, at byte 66, can exceed the width. The rows lie this far apart in the block.
    const int line = f[66] | f[67] << 8;
    // A 0Ch byte just before the last 768 bytes marks a 256-colour palette.
    ASSERT_EQ(f[f.size() - 769], 0x0C);
    const std::uint8_t* colours = f.data() + f.size() - 768;

    run("pcxtoppm " + quoted(pcx) + " > " + quoted(dir / "planet.ppm") + " 2>/dev/null");
    const Rgb reference = read_ppm(dir / "planet.ppm");
    ASSERT_EQ(reference.width, width);
    ASSERT_EQ(reference.height, height);

    const Loaded got = load(pcx);
    EXPECT_EQ(got.pending, 0);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Row y starts at line × y in the block, not at 320 × y.
            const std::uint8_t index = (*got.block)[line * y + x];
            for (int c = 0; c < 3; ++c) {
                // The file's colour for the loaded index is compared with pcxtoppm's colour, both
                // reduced to 0..63.
                wrong += (colours[3 * index + c] >> 2) != (reference.at(x, y)[c] >> 2);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    ColourTable sixes;
    // 1Ah shifted right by 2 is 6, expected in every palette entry.
    sixes.fill(0x1A >> 2);
    EXPECT_EQ(got.palette, sixes);
}

}  // namespace
}  // namespace tk
