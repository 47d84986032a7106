#include "platform/platform.hpp"

namespace tk {

void Platform::set_mode(VideoMode mode) {
    Vga& v = vga();
    v.mode = mode;
    if (mode == VideoMode::graphics) {
        v.frame.fill(0);
        v.dac = bios_default_colours();
    } else {
        // The mode set clears in light grey on black; the console's own current colour is
        // its own and stays.
        std::uint8_t current = v.text.attribute();
        v.text.set_attribute(0x07);
        v.text.clear();
        v.text.set_attribute(current);
    }
}

}  // namespace tk
