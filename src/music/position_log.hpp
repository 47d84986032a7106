#pragma once
// Where each order-list position begins in the rendered sound, written by the rendering
// side and read by the show. One writer, any number of readers; a read takes no lock,
// allocates nothing and never waits.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tk {

class PositionLog {
  public:
    // Position `order` is heard from frame `first_frame` on. Frames only grow from one
    // entry to the next. Writer side only.
    void record(std::uint64_t first_frame, std::uint16_t order);
    // The position of frame `frame`: that of the latest entry at or before it (the oldest
    // kept when the frame is older; 0 before any entry).
    std::uint16_t order_at(std::uint64_t frame) const;

  private:
    static constexpr std::size_t kEntries = 1024;
    // Entries this close to being overwritten are not read: the writer would have to record
    // that many order changes during one read to reach an entry still in use.
    static constexpr std::size_t kSlack = 64;

    static std::uint64_t pack(std::uint64_t frame, std::uint16_t order) {
        return frame << 16 | order;
    }
    static std::uint64_t frame_of(std::uint64_t entry) { return entry >> 16; }
    static std::uint16_t order_of(std::uint64_t entry) { return static_cast<std::uint16_t>(entry); }

    std::array<std::atomic<std::uint64_t>, kEntries> entries_{};
    std::atomic<std::uint64_t> count_{0};
};

}  // namespace tk
