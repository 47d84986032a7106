#include "platform/sharp_scale.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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
        // A sliver of `first` too thin to weigh anything: the next pixel alone.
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

double stripe_spread(int source, int output, SharpPlan plan) {
    if (source < 2 || output <= 0) return 0.0;
    const int steps = std::max(plan.oversample, 1);
    const std::vector<SharpTap> taps = sharp_taps(source, output * steps, std::max(plan.factor, 1));
    const double scale = double(output) / source;
    double worst = 0.0;
    for (const int lit : {0, 1}) {
        // Source pixels lit..source-1 step 2 are white; the output's brightness goes to the
        // white source pixel whose centre is nearest.
        const int stripes = (source - lit + 1) / 2;
        std::vector<double> totals(std::size_t(stripes), 0.0);
        for (int i = 0; i < output; ++i) {
            double white = 0.0;
            for (int j = 0; j < steps; ++j) {
                const SharpTap tap = taps[std::size_t(i * steps + j)];
                const bool first_white = (tap.first - lit) % 2 == 0;
                white += first_white ? 256 - tap.weight : tap.weight;
            }
            const double centre = (i + 0.5) / scale - 0.5;  // in source pixels
            const int nearest = std::clamp(int(std::lround((centre - lit) / 2.0)), 0, stripes - 1);
            totals[std::size_t(nearest)] += white;
        }
        const auto [low, high] = std::minmax_element(totals.begin(), totals.end());
        if (*low <= 0.0) return std::numeric_limits<double>::infinity();
        worst = std::max(worst, (*high - *low) / *low);
    }
    return worst;
}

SharpPlan sharp_plan(int source, int output) {
    if (source <= 0 || output <= 0) return {};
    constexpr double kEvenEnough = 0.05;
    auto spread = [&](SharpPlan plan) { return stripe_spread(source, output, plan); };
    const int below = std::max(1, output / source);
    const int above = std::max(1, (output + source - 1) / source);
    // Above first: its linear step only shrinks, blending at most one output pixel at a
    // boundary.
    SharpPlan best{above, 1};
    double best_spread = spread(best);
    if (below != above) {
        const SharpPlan plan{below, 1};
        if (const double s = spread(plan); s < best_spread) {
            best = plan;
            best_spread = s;
        }
    }
    if (best_spread <= kEvenEnough) return best;
    const int twice_below = std::max(1, 2 * output / source);
    for (const int factor : {twice_below, twice_below + 1}) {
        const SharpPlan plan{factor, 2};
        if (const double s = spread(plan); s < best_spread) {
            best = plan;
            best_spread = s;
        }
    }
    return best;
}

}  // namespace tk
