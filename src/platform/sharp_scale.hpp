#pragma once
// Sharp enlargement along one axis. The window does it on the GPU with what a renderer
// offers: every source pixel repeated a whole number of times (nearest neighbour, into a
// render target), then resampled to the output size by the linear filter. Inside a source
// pixel's span the colour stays exact and only the boundaries blend. Where the linear step
// alone would still give source pixels unequal shares (factors between one and two, as the
// 720x400 text screen has in a small window), it goes to twice the output size first and
// is then halved, which averages each output pixel over two samples.
//
// The export does it in code by area (area_taps): every source pixel exactly the same share.
// The other taps here sample as a GPU's linear filter does, to choose the window's steps.

#include <cstdint>
#include <vector>

namespace tk {

// What one output pixel shows: source pixel `first`, blended with `first + 1` by weight/256.
struct SharpTap {
    std::uint16_t first = 0;
    std::uint16_t weight = 0;  // 0..255; 0 is source pixel `first` alone
    bool operator==(const SharpTap&) const = default;
};

// The taps of `output` pixels from `source` pixels repeated `factor` times and linearly
// resampled (pixel centres aligned, the edges clamped).
std::vector<SharpTap> sharp_taps(int source, int output, int factor);

// The taps of `output` pixels that each take what their own span of the source shows: a
// source pixel's colour inside it, a blend of two weighted by area where a boundary runs
// through. Every source pixel gets exactly the same share. Needs output >= source (fewer
// output pixels than source ones: the linear taps of factor 1 instead).
std::vector<SharpTap> area_taps(int source, int output);

// Nearest neighbour: the source pixel under each output pixel's centre, weight 0.
std::vector<SharpTap> nearest_taps(int source, int output);

// The window's steps along one axis: repeat each source pixel `factor` times, resample
// linearly to `oversample` times the output size, and when that is 2, halve linearly.
struct SharpPlan {
    int factor = 1;
    int oversample = 1;
    bool operator==(const SharpPlan&) const = default;
};

// How unevenly these steps show one-pixel stripes: every second source pixel white, each
// output pixel's brightness counted towards the nearest white source pixel, the largest
// total over the smallest, less one (the worse of the two phases). Nearest neighbour at
// 3.6 times gives 1/3; an even enlargement a few per cent.
double stripe_spread(int source, int output, SharpPlan plan);

// The steps for `source` pixels shown on `output`: one linear step from the whole factor at
// or above output/source, or the one below, when either shares the output out evenly
// enough (within 5 %); otherwise whichever plan, with or without the halving, is the most
// even.
SharpPlan sharp_plan(int source, int output);

}  // namespace tk
