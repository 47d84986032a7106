#include "platform/sharp_scale.hpp"

#include <algorithm>
#include <cmath>

namespace tk {

std::vector<SharpTap> sharp_taps(int source, int output, int factor) {
    std::vector<SharpTap> taps(std::size_t(std::max(output, 0)));
    if (source <= 0 || output <= 0 || factor <= 0) return taps;
    const std::int64_t repeated = std::int64_t(source) * factor;
    const std::int64_t last = (repeated - 1) * 256;
    for (int i = 0; i < output; ++i) {
        // The centre of output pixel i on the repeated axis, less half a pixel: the position
        // between the two texels a linear filter blends, in 1/256 of a texel.
        std::int64_t u =
            (std::int64_t(2 * i + 1) * repeated * 256) / (2 * std::int64_t(output)) - 128;
        u = std::clamp<std::int64_t>(u, 0, last);
        const std::int64_t texel = u / 256;
        const std::int64_t next = std::min(texel + 1, repeated - 1);
        const auto first = std::uint16_t(texel / factor);
        const bool straddles = next / factor != first;
        taps[std::size_t(i)] = {first, std::uint16_t(straddles ? u % 256 : 0)};
    }
    return taps;
}

std::vector<SharpTap> area_taps(int source, int output) {
    if (output < source) return sharp_taps(source, output, 1);
    std::vector<SharpTap> taps(std::size_t(std::max(output, 0)));
    // Positions along the source in 1/output of a source pixel: output pixel i spans
    // [i * source, (i + 1) * source), never more than one source pixel long.
    const std::int64_t s = source;
    const std::int64_t o = output;
    for (std::int64_t i = 0; i < o; ++i) {
        const std::int64_t first = i * s / o;
        const std::int64_t boundary = (first + 1) * o;
        const std::int64_t end = (i + 1) * s;
        std::int64_t weight = end > boundary ? ((end - boundary) * 256 + s / 2) / s : 0;
        SharpTap tap{std::uint16_t(first), std::uint16_t(weight)};
        // A sliver too thin to weigh anything belongs to the next pixel alone.
        if (weight >= 256) tap = {std::uint16_t(first + 1), 0};
        taps[std::size_t(i)] = tap;
    }
    return taps;
}

std::vector<SharpTap> nearest_taps(int source, int output) {
    std::vector<SharpTap> taps(std::size_t(std::max(output, 0)));
    for (int i = 0; i < output; ++i) {
        taps[std::size_t(i)].first =
            std::uint16_t((std::int64_t(2 * i + 1) * source) / (std::int64_t(2) * output));
    }
    return taps;
}

double share_spread(const std::vector<SharpTap>& taps, int source) {
    if (source <= 0 || taps.empty()) return 0.0;
    std::vector<std::int64_t> share(std::size_t(source) + 1, 0);
    for (const SharpTap& tap : taps) {
        share[tap.first] += 256 - tap.weight;
        share[tap.first + 1u] += tap.weight;
    }
    const double mean = double(taps.size()) * 256.0 / double(source);
    double spread = 0.0;
    for (int s = 0; s < source; ++s) {
        spread = std::max(spread, std::abs(double(share[std::size_t(s)]) - mean) / mean);
    }
    return spread;
}

int sharp_factor(int source, int output) {
    if (source <= 0 || output <= 0) return 1;
    const int below = std::max(1, output / source);
    const int above = std::max(1, (output + source - 1) / source);
    if (below == above) return above;
    // Above, the linear step only shrinks, blending at most one output pixel at a boundary;
    // below is taken only when it is clearly the more even.
    const double spread_above = share_spread(sharp_taps(source, output, above), source);
    const double spread_below = share_spread(sharp_taps(source, output, below), source);
    return spread_below < spread_above ? below : above;
}

}  // namespace tk
