// Writes the seeds of every fuzz target, the binary ones from the repository's own writers,
// so that no seed file of unknown origin is kept.
//
//   make-fuzz-seeds DIR      writes DIR/picture/, module/, description/, console/, cp437/

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "example_tune.hpp"
#include "mod_writer.hpp"
#include "pcx_writer.hpp"
#include "s3m_writer.hpp"
#include "sample_synth.hpp"

namespace fs = std::filesystem;
using namespace tk::tools;

namespace {

std::vector<std::uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Picture small_picture(std::uint16_t width, std::uint16_t height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(std::size_t{width} * height);
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = static_cast<std::uint8_t>((i / 7) ^ (i % 13));
    for (int i = 0; i < 768; ++i) p.colours[i] = static_cast<std::uint8_t>(i * 5);
    return p;
}

S3mSong small_s3m() {
    S3mSong song;
    song.speed = 3;
    song.tempo = 200;
    S3mSample s;
    s.name = "tri";
    s.data = triangle_cycle(32);
    s.loop = true;
    s.loop_end = 32;
    song.samples.push_back(s);
    song.orders = {0, 254, 1, 255, 0};
    song.patterns.resize(2);
    song.patterns[0].at(0, 0) = Cell{note(4, 0), 1, 0, 0, 40};
    song.patterns[1].at(0, 1) = Cell{note(4, 7), 1, 'C', 0x10, kNoVolume};
    return song;
}

void write_text(const fs::path& path, std::string_view bytes) {
    write_file(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Description files: an old header, one ended by Ctrl-Z, a lone line feed, an empty file.
void write_description_seeds(const fs::path& dir) {
    fs::create_directories(dir);
    write_text(dir / "old", "\xDD\xDC\xDE ORV teki uuden demon tekee\r\nmore\r\n");
    write_text(dir / "ctrlz", "\xDD\xDC\xDE UUTTAKIN UUDEMPI VUOLASKA!\x1A");
    write_text(dir / "lf", "some demo\nsecond line\r\n");
    write_text(dir / "empty", "");
}

// Console output: control codes and an ANSI-looking escape; a code page 437 message.
void write_console_seeds(const fs::path& dir) {
    fs::create_directories(dir);
    write_text(dir / "controls", "a\r\nb\x1B[31m\a\b\tc");
    write_text(dir / "cp437", "TUIKEKONE 1.72 ei l\x94yd\x84 musiikkia!\r\n");
}

// File names as UTF-8 for the code page 437 conversion.
void write_cp437_seeds(const fs::path& dir) {
    fs::create_directories(dir);
    write_text(dir / "finnish", "mit\xC3\xA4\xC3\xA4n.pcx");
    write_text(dir / "upper", "PY\xC3\x96RII1.PCX");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-seeds DIR\n");
        return 2;
    }
    fs::path dir = argv[1];
    fs::create_directories(dir / "picture");
    fs::create_directories(dir / "module");
    write_file(dir / "picture" / "standard.pcx", encode_pcx(small_picture(320, 200)));
    write_file(dir / "picture" / "narrow.pcx", encode_pcx(small_picture(40, 30)));

    // A module seed's first byte picks the player: odd for S3M, even for MOD.
    fs::path tune = dir / "tune.tmp";
    write_example_tune(tune);
    std::vector<std::uint8_t> mod = {0};
    std::vector<std::uint8_t> bytes = read(tune);
    mod.insert(mod.end(), bytes.begin(), bytes.end());
    write_file(dir / "module" / "tune.mod", mod);
    fs::remove(tune);
    std::vector<std::uint8_t> s3m = {1};
    std::vector<std::uint8_t> song = encode_s3m(small_s3m());
    s3m.insert(s3m.end(), song.begin(), song.end());
    write_file(dir / "module" / "markers.s3m", s3m);

    write_description_seeds(dir / "description");
    write_console_seeds(dir / "console");
    write_cp437_seeds(dir / "cp437");
    return 0;
}
