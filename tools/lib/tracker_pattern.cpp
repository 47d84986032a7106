/*
 * Stores a pattern as rows of cells that grow on demand. at() validates the position and grows the
 * row list and the row itself so the cell exists, then returns it for writing. find() only reads:
 * it returns null for any cell never made, and the MOD and S3M writers treat null as an empty
 * cell.
 */
#include "tracker_pattern.hpp"

#include <stdexcept>

namespace tk::tools {

Cell& Pattern::at(int row, int channel) {
    // The limits are rows 0..63 and channels 0..31, checked before anything grows.
    if (row < 0 || row >= kPatternRows || channel < 0 || channel >= 32) {
        throw std::out_of_range("pattern cell out of range");
    }
    // Growing adds default Cells, so the rows and channels skipped over read as empty.
    if (rows.size() <= static_cast<std::size_t>(row)) rows.resize(row + 1);
    auto& r = rows[row];
    if (r.size() <= static_cast<std::size_t>(channel)) r.resize(channel + 1);
    return r[channel];
}

const Cell* Pattern::find(int row, int channel) const {
    // Rows and cells beyond what at() has created give nullptr rather than an error.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return nullptr;
    const auto& r = rows[row];
    if (channel < 0 || static_cast<std::size_t>(channel) >= r.size()) return nullptr;
    return &r[channel];
}

}  // namespace tk::tools
