#include "platform/letterbox.hpp"

#include <cstdint>

namespace tk {

PixelRect letterbox_4_3(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    // Width limited by the height, or height by the width: whichever fits.
    if (std::int64_t(w) * 3 >= std::int64_t(h) * 4) {
        const int area_w = int(std::int64_t(h) * 4 / 3);
        return {(w - area_w) / 2, 0, area_w, h};
    }
    const int area_h = int(std::int64_t(w) * 3 / 4);
    return {0, (h - area_h) / 2, w, area_h};
}

}  // namespace tk
