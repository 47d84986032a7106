// Writes the example demo directory: pictures for every effect, a tune, a closing text and
// a current description file.
//
//   make-example-demo DIR

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "diz/description_lines.hpp"
#include "example_tune.hpp"
#include "pcx_writer.hpp"
#include "platform/cp437.hpp"

namespace fs = std::filesystem;
using tk::tools::Picture;

namespace {

constexpr double kPi = 3.14159265358979323846;

Picture blank() {
    Picture p;
    // 64000 pixels of colour 0 match Picture's default 320x200 size.
    p.pixels.assign(320 * 200, 0);
    return p;
}

void set_colour(Picture& p, int i, double r, double g, double b) {
    auto c = [](double v) {
        // Components from 0 to 1 map to 0..255 with rounding; values outside that range are
        // clamped.
        return static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
    };
    // Entry i occupies bytes 3i..3i+2, so i must be 0..255.
    p.colours[i * 3] = c(r);
    p.colours[i * 3 + 1] = c(g);
    p.colours[i * 3 + 2] = c(b);
}

// Rings of colour around the middle: the plasma warp bends them into waves.
Picture rings() {
    Picture p = blank();
    for (int i = 0; i < 256; ++i) {
        // Three sines offset by about a third of a cycle each make the palette a closed rainbow,
        // so index 255 blends back into 0.
        double t = i / 256.0 * 2 * kPi;
        set_colour(p, i, 0.5 + 0.5 * std::sin(t), 0.5 + 0.5 * std::sin(t + 2.1),
                   0.5 + 0.5 * std::sin(t + 4.2));
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Vertical distance is stretched by 1.2, and five angular lobes bend the rings. The &
            // 0xFF wraps the value into the palette: at (260, 100), d = 100 and a = 0 give 220.
            double d = std::hypot(x - 160.0, (y - 100.0) * 1.2);
            double a = std::atan2(y - 100.0, x - 160.0);
            int v = static_cast<int>(d * 2.2 + 24 * std::sin(a * 5)) & 0xFF;
            p.pixels[y * 320 + x] = static_cast<std::uint8_t>(v);
        }
    }
    return p;
}

// A sunset over the sea: the blink flashes it white.
Picture sunset() {
    Picture p = blank();
    // Indices 0..127 are sky and 128..191 sea; 250 is the sun and 251 the hills. All other entries
    // stay black.
    for (int i = 0; i < 128; ++i) {  // sky: deep blue to orange
        double t = i / 127.0;
        set_colour(p, i, 0.1 + 0.9 * t, 0.05 + 0.5 * t * t, 0.35 * (1 - t) + 0.1);
    }
    for (int i = 0; i < 64; ++i) {  // sea
        double t = i / 63.0;
        set_colour(p, 128 + i, 0.05 + 0.4 * t, 0.1 + 0.25 * t, 0.3 + 0.2 * t);
    }
    set_colour(p, 250, 1.0, 0.9, 0.4);    // sun
    set_colour(p, 251, 0.05, 0.05, 0.1);  // hills
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            std::uint8_t v;
            double hill = 120 - 18 * std::sin(x / 40.0) - 9 * std::sin(x / 13.0 + 1);
            if (y < 130) {
                double dx = x - 200.0, dy = y - 118.0;
                // The sun is a disc of radius 28 at (200, 118), tested before the hills. Its part
                // below row 130 is cut off by the sea.
                if (dx * dx + dy * dy < 28 * 28) {
                    v = 250;
                } else if (y > hill && x < 150) {
                    v = 251;
                } else {
                    // The sky gradient runs from index 0 at the top to 126 at row 129.
                    v = static_cast<std::uint8_t>(y * 127 / 130);
                }
            } else {
                double ripple = std::sin(x / 7.0 + y * 0.9) * 6;
                v = static_cast<std::uint8_t>(
                    128 + std::clamp((y - 130) * 63 / 70 + static_cast<int>(ripple), 0, 63));
                // The sun's reflection is a column around x = 200, moved by the ripple and
                // narrowing with depth. It is drawn only on two of every four rows.
                if (std::abs(x - 200.0 + ripple) < 20 - (y - 130) / 6.0 && (y % 4) < 2) v = 250;
            }
            p.pixels[y * 320 + x] = v;
        }
    }
    return p;
}

// Diagonal bands in the first 85 colours: the palette slide makes them flow.
Picture bands() {
    Picture p = blank();
    for (int i = 0; i < 256; ++i) {
        // The palette repeats every 85 entries, so i and i + 85 share a colour; the pixels use
        // only 0..84.
        double t = (i % 85) / 85.0 * 2 * kPi;
        set_colour(p, i, 0.5 + 0.5 * std::cos(t), 0.5 + 0.5 * std::cos(t + 2.0),
                   0.6 + 0.4 * std::sin(t));
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Pixel (0, 0) gives 0. At (3, 0) the sine adds 1, so (3 + 1) / 3 gives 1.
            int v = (x + y * 2 + static_cast<int>(10 * std::sin(x / 25.0))) / 3 % 85;
            p.pixels[y * 320 + x] = static_cast<std::uint8_t>(v);
        }
    }
    return p;
}

// A chequered floor under a ball: the wobble swings it round.
Picture ball() {
    Picture p = blank();
    // Four 64-entry ramps fill the whole palette.
    for (int i = 0; i < 64; ++i) {
        double t = i / 63.0;
        set_colour(p, i, t, 0.2 * t, 0.4 * t);                               // ball shading
        set_colour(p, 64 + i, 0.2 + 0.6 * t, 0.2 + 0.6 * t, 0.3 + 0.6 * t);  // light squares
        set_colour(p, 128 + i, 0.05 + 0.1 * t, 0.05 + 0.1 * t, 0.2 * t);     // dark squares
        set_colour(p, 192 + i, 0.0, 0.1 * t, 0.25 + 0.3 * t);                // sky
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            std::uint8_t v;
            double dx = x - 160.0, dy = y - 80.0;
            double r2 = dx * dx + dy * dy;
            // The ball has radius 55 and centre (160, 80). z is the sphere's height, light comes
            // from the upper left, and the clamp keeps the index between 3 and 63.
            if (r2 < 55 * 55) {
                double z = std::sqrt(55 * 55 - r2) / 55.0;
                double light = std::clamp(z * 0.8 - dx / 55.0 * 0.3 - dy / 55.0 * 0.4, 0.05, 1.0);
                v = static_cast<std::uint8_t>(light * 63);
            } else if (y >= 120) {
                // depth falls from 100 at row 120 to about 20 at the bottom. u is offset by 1000
                // so the integer division stays on positive values across the centre.
                double depth = 2000.0 / (y - 100);
                int u = static_cast<int>((x - 160) * depth / 160 + 1000);
                int w = static_cast<int>(depth);
                int shade = std::clamp((y - 120) * 63 / 80, 0, 63);
                // The parity of 16-wide columns and 8-deep rows picks the light (64) or dark (128)
                // ramp, plus a shade that grows towards the bottom.
                v = static_cast<std::uint8_t>((((u / 16) + (w / 8)) & 1 ? 64 : 128) + shade);
            } else {
                // The sky runs from 192 at row 0 to 250 at row 119.
                v = static_cast<std::uint8_t>(192 + y * 63 / 120);
            }
            p.pixels[y * 320 + x] = v;
        }
    }
    return p;
}

// Mountains under the northern lights, shown as they are.
Picture aurora() {
    Picture p = blank();
    for (int i = 0; i < 128; ++i) {
        double t = i / 127.0;
        set_colour(p, i, 0.02 + 0.1 * t, 0.05 + 0.9 * t * t, 0.15 + 0.4 * t);
    }
    for (int i = 0; i < 64; ++i) {
        double t = i / 63.0;
        set_colour(p, 128 + i, 0.6 + 0.4 * t, 0.65 + 0.35 * t, 0.75 + 0.25 * t);  // snow
        set_colour(p, 192 + i, 0.1 * t, 0.1 * t, 0.15 * t);                       // rock
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            double ridge =
                130 - 40 * std::fabs(std::sin(x / 60.0)) - 15 * std::fabs(std::sin(x / 17.0 + 2));
            std::uint8_t v;
            if (y > ridge) {
                int depth = std::clamp(static_cast<int>((y - ridge) * 2), 0, 63);
                // The first 12 rows below the ridge use the snow ramp (128..191) and deeper rows
                // the rock ramp. depth grows by 2 a row and is clamped at 63.
                v = static_cast<std::uint8_t>(y - ridge < 12 ? 128 + 63 - depth
                                                             : 192 + 63 - depth / 2);
            } else {
                double curtain = std::sin(x / 30.0 + std::sin(y / 20.0) * 2) * 0.5 + 0.5;
                // The glow is a Gaussian band, 25 rows wide, centred near row 60 and swinging 20
                // rows up and down with x.
                double glow = std::exp(-std::pow((y - 60 - 20 * std::sin(x / 50.0)) / 25.0, 2));
                v = static_cast<std::uint8_t>(std::clamp(curtain * glow, 0.0, 1.0) * 127);
                // Stars use the brightest snow colour on sky pixels where 7x + 13y is a multiple
                // of 211.
                if ((x * 7 + y * 13) % 211 == 0) v = 128 + 63;  // stars
            }
            p.pixels[y * 320 + x] = v;
        }
    }
    return p;
}

void write_text(const fs::path& file, const std::string& utf8) {
    // The UTF-8 text is converted by tk::cp437::from_utf8, and the resulting bytes are written
    // unchanged.
    std::string bytes = tk::cp437::from_utf8(utf8);
    tk::tools::write_file(file, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-example-demo DIR\n");
        // Exit codes: 2 for wrong usage, 1 for any exception below, 0 for success.
        return 2;
    }
    fs::path dir = argv[1];
    try {
        fs::create_directories(dir);
        // Every existing entry in DIR is removed, recursively, so the directory ends up holding
        // only the files written here.
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        // Named so that every effect appears: the keywords pick the plasma warp, the blink,
        // the palette slide, the wobble and the plain copy.
        tk::tools::write_file(dir / "plasma01.pcx", tk::tools::encode_pcx(rings()));
        tk::tools::write_file(dir / "vilkku.pcx", tk::tools::encode_pcx(sunset()));
        tk::tools::write_file(dir / "liukuu.pcx", tk::tools::encode_pcx(bands()));
        tk::tools::write_file(dir / "pyörii.pcx", tk::tools::encode_pcx(ball()));
        tk::tools::write_file(dir / "mitään.pcx", tk::tools::encode_pcx(aurora()));
        tk::tools::write_example_tune(dir / "tuike.mod");
        // Lines end in CR LF.
        write_text(dir / "loppu.txt",
                   "╔══════════════════════════════════════╗\r\n"
                   "║  TUIKEKONE-esimerkki                 ║\r\n"
                   "╚══════════════════════════════════════╝\r\n"
                   "\r\n"
                   "Kiitos katsomisesta! Kuvat ja musiikki on\r\n"
                   "tehty koodilla, ei yhtään valmista tiedostoa.\r\n"
                   "\r\n"
                   "  ░▒▓█ hyvää yötä █▓▒░\r\n");
        std::string diz;
        // The returned lines are joined with CR LF, including after the last line.
        for (const std::string& line : tk::description_lines(tk::cp437::text("Esimerkkidemo"))) {
            diz += line + "\r\n";
        }
        // The description's bytes are written as built, with no conversion of the kind write_text
        // does.
        tk::tools::write_file(dir / "file_id.diz",
                              std::vector<std::uint8_t>(diz.begin(), diz.end()));
    } catch (const std::exception& e) {
        // Any failure stops the run, leaving whatever files were already written.
        std::fprintf(stderr, "make-example-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
