#pragma once
// Whether an enlarged picture gives every source line the same weight: the brightness of
// each output row (or column) is counted towards the nearest lit source line, and the totals
// are compared. Nearest-neighbour scaling by 3.6 makes some lines 3 rows and others 4, a
// spread of a third; an even scaling keeps it within a few per cent.

#include <cstdint>
#include <vector>

namespace tk::test {

// Packed 8-bit red, green, blue pixels, rows from the top.
struct RgbView {
    const std::uint8_t* rgb = nullptr;
    int width = 0;
    int height = 0;
};

// A part of an image.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

// Red + green + blue summed along each row of `area` (one value a row, top first), or down
// each column (one value a column, left first).
std::vector<double> row_brightness(const RgbView& image, const Area& area);
std::vector<double> column_brightness(const RgbView& image, const Area& area);

// Runs of consecutive lit source lines, [begin, end).
struct Run {
    int begin = 0, end = 0;
};
std::vector<Run> lit_runs(const std::vector<bool>& lit);

// Every second line lit, starting with line `first`: the striped test pictures.
std::vector<Run> alternate_lines(int lines, int first);

// The brightness `profile` of an area showing `source_lines` source lines enlarged to
// profile.size() lines, counted per run: each output line goes to the run whose centre is
// nearest to its own.
std::vector<double> brightness_per_run(const std::vector<double>& profile, int source_lines,
                                       const std::vector<Run>& runs);

// (largest - smallest) / smallest; 0 for fewer than two values.
double spread(const std::vector<double>& totals);

}  // namespace tk::test
