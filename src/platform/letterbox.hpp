#pragma once
// Where a 4:3 picture goes in an output of any size: the largest 4:3 area, centred; the
// rest is black border.

namespace tk {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

PixelRect letterbox_4_3(int w, int h);

}  // namespace tk
