#pragma once
// Sharp enlargement along one axis: every source pixel is first repeated a whole number of
// times (nearest neighbour), then the result is resampled to the output size by a linear
// filter. Inside a source pixel's span the colour stays exact; only an output pixel that
// straddles the boundary of two source pixels blends them, so every source pixel gets the
// same share of the output at any size. The window does the two steps on the GPU (a render
// target, then a linear copy); the export does them in code with the taps below, which
// sample where a GPU's linear filter samples.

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

// How unevenly the taps share the output among the source pixels: the largest difference of
// one source pixel's share from the mean share, relative to the mean.
double share_spread(const std::vector<SharpTap>& taps, int source);

// The whole factor for the first step: the one at or above output/source, or the one below
// it when that shares the output out more evenly. At least 1.
int sharp_factor(int source, int output);

}  // namespace tk
