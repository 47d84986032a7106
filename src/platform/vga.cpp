/*
 * Builds the 256-entry colour table that mode 13h starts with, as 768 bytes of 6-bit red, green
 * and blue, and defines the 16 text colours it begins with. Entries 0 to 15 copy kTextColours, 16
 * to 31 are a grey ramp, and 32 to 247 are nine rings of 24 hues. Entries 248 to 255 stay zero
 * because the table is value-initialised.
 */
#include "platform/vga.hpp"

#include <algorithm>
#include <cmath>

namespace tk {

const std::array<std::array<std::uint8_t, 3>, 16> kTextColours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

ColourTable bios_default_colours() {
    ColourTable t{};
    // Entry i takes bytes 3i to 3i+2. Every value passed here is at most 63, so the casts never
    // truncate.
    auto set = [&](int i, int r, int g, int b) {
        t[i * 3] = static_cast<std::uint8_t>(r);
        t[i * 3 + 1] = static_cast<std::uint8_t>(g);
        t[i * 3 + 2] = static_cast<std::uint8_t>(b);
    };
    // The 16 text colours, then a grey ramp.
    for (int i = 0; i < 16; ++i) set(i, kTextColours[i][0], kTextColours[i][1], kTextColours[i][2]);
    constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) set(16 + i, kGreys[i], kGreys[i], kGreys[i]);
    // Then nine rings of 24 hues: three brightnesses, each in three saturations.
    int index = 32;
    constexpr int kBright[3] = {63, 28, 16};
    for (int level : kBright) {
        for (int sat = 0; sat < 3; ++sat) {
            // This is the floor that every component keeps in the ring. For level 63 the three
            // saturations give 0, 15 and 31 + 7 = 38, so a higher sat gives a paler hue.
            int low = level * sat / 4 + (sat == 2 ? level / 8 : 0);
            for (int h = 0; h < 24; ++h) {
                // Walk the hue circle: blue, magenta, red, yellow, green, cyan.
                double phase = h / 4.0;
                // There are four hues per segment. For example, h = 5 gives phase 1.25, segment 1
                // and f = 0.25; at level 63 and low 0, down is 63 - 16 = 47, so the colour is 63,
                // 0, 47.
                int seg = static_cast<int>(phase);
                double f = phase - seg;
                int up = low + static_cast<int>(std::lround((level - low) * f));
                int down = level - static_cast<int>(std::lround((level - low) * f));
                int r = 0, g = 0, b = 0;
                switch (seg) {
                    case 0:
                        r = up, g = low, b = level;
                        break;
                    case 1:
                        r = level, g = low, b = down;
                        break;
                    case 2:
                        r = level, g = up, b = low;
                        break;
                    case 3:
                        r = down, g = level, b = low;
                        break;
                    case 4:
                        r = low, g = level, b = up;
                        break;
                    default:
                        r = low, g = down, b = level;
                        break;
                }
                set(index++, r, g, b);
            }
        }
    }
    // The last eight entries are black.
    return t;
}

}  // namespace tk
