/*
 * Keeps the order changes in a 1024-slot ring indexed by the count mod 1024; readers binary-search
 * the newest 960 by frame.
 */
#include "music/position_log.hpp"

namespace tk {

void PositionLog::record(std::uint64_t first_frame, std::uint16_t order) {
    const std::uint64_t n = count_.load(std::memory_order_relaxed);
    entries_[n % kEntries].store(pack(first_frame, order), std::memory_order_relaxed);
    // The release store publishes the entry: a reader whose acquire load sees n + 1 also sees slot
    // n written.
    count_.store(n + 1, std::memory_order_release);
}

std::uint16_t PositionLog::order_at(std::uint64_t frame) const {
    const std::uint64_t n = count_.load(std::memory_order_acquire);
    if (n == 0) return 0;
    // Only the newest 960 entries are searched; with n = 1000, lo = 40 and hi = 999.
    std::uint64_t lo = n > kEntries - kSlack ? n - (kEntries - kSlack) : 0;
    std::uint64_t hi = n - 1;
    auto entry = [&](std::uint64_t i) {
        return entries_[i % kEntries].load(std::memory_order_relaxed);
    };
    if (frame_of(entry(hi)) <= frame) return order_of(entry(hi));
    if (frame_of(entry(lo)) > frame) return order_of(entry(lo));
    // Invariant: entry lo begins at or before the frame, entry hi after it.
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (frame_of(entry(mid)) <= frame) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return order_of(entry(lo));
}

}  // namespace tk
