/*
 * Measures scaled test pictures: row_brightness and column_brightness sum red, green and blue over
 * an area, brightness_per_run gives each output line's sum to the nearest source run, and spread
 * compares those totals. lit_runs and alternate_lines build the runs that brightness_per_run
 * expects in ascending order.
 */
#include "support/brightness.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tk::test {
namespace {

double pixel_brightness(const RgbView& image, int x, int y) {
    // Three bytes a pixel, row by row: at width 320, pixel (2, 1) starts at byte (320 + 2) * 3 =
    // 966; no bounds are checked.
    const std::uint8_t* p = image.rgb + (std::size_t(y) * std::size_t(image.width) + x) * 3;
    return double(p[0]) + p[1] + p[2];
}

}  // namespace

std::vector<double> row_brightness(const RgbView& image, const Area& area) {
    std::vector<double> sums(std::size_t(area.h), 0.0);
    for (int y = 0; y < area.h; ++y) {
        for (int x = 0; x < area.w; ++x) sums[y] += pixel_brightness(image, area.x + x, area.y + y);
    }
    return sums;
}

std::vector<double> column_brightness(const RgbView& image, const Area& area) {
    std::vector<double> sums(std::size_t(area.w), 0.0);
    for (int y = 0; y < area.h; ++y) {
        for (int x = 0; x < area.w; ++x) sums[x] += pixel_brightness(image, area.x + x, area.y + y);
    }
    return sums;
}

// Joins a lit line to the last run when it continues it: {0, 1, 1, 0, 1} gives [1, 3) and [4, 5).
std::vector<Run> lit_runs(const std::vector<bool>& lit) {
    std::vector<Run> runs;
    for (int i = 0; i < int(lit.size()); ++i) {
        if (!lit[std::size_t(i)]) continue;
        if (!runs.empty() && runs.back().end == i) {
            runs.back().end = i + 1;
        } else {
            runs.push_back({i, i + 1});
        }
    }
    return runs;
}

std::vector<Run> alternate_lines(int lines, int first) {
    std::vector<Run> runs;
    for (int i = first; i < lines; i += 2) runs.push_back({i, i + 1});
    return runs;
}

std::vector<double> brightness_per_run(const std::vector<double>& profile, int source_lines,
                                       const std::vector<Run>& runs) {
    std::vector<double> totals(runs.size(), 0.0);
    if (runs.empty() || source_lines <= 0) return totals;
    // Output lines per source line: 18 rows showing 5 lines gives 3.6, so run [1, 2) centres at
    // 1.5 * 3.6 = 5.4.
    const double scale = double(profile.size()) / source_lines;
    std::size_t run = 0;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const double centre = double(i) + 0.5;
        // The runs are in order, so the nearest one only moves forward.
        auto distance = [&](std::size_t r) {
            return std::abs((runs[r].begin + runs[r].end) * 0.5 * scale - centre);
        };
        while (run + 1 < runs.size() && distance(run + 1) <= distance(run)) ++run;
        totals[run] += profile[i];
    }
    return totals;
}

double spread(const std::vector<double>& totals) {
    if (totals.size() < 2) return 0.0;
    const auto [low, high] = std::minmax_element(totals.begin(), totals.end());
    // A run with no brightness makes the spread infinite, so any test bounding it fails.
    if (*low <= 0.0) return std::numeric_limits<double>::infinity();
    return (*high - *low) / *low;
}

}  // namespace tk::test
