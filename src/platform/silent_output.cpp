/*
 * Keeps an audio source playing without a device. A worker thread renders blocks into a scratch
 * buffer and throws them away, staying kLeadFrames ahead of the frames elapsed on a steady clock
 * since construction. frames_heard reports that clock count, capped by what the thread has
 * published in rendered_. The destructor sets stopping_ under the mutex, wakes the thread and
 * joins it.
 */
#include "platform/silent_output.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tk {
namespace {

using Clock = std::chrono::steady_clock;

// Rendered this far ahead of the frame being "heard", so that its position is known.
constexpr std::uint64_t kLeadFrames = 1024;
constexpr std::size_t kBlockFrames = 512;
constexpr auto kWakeEvery = std::chrono::milliseconds(5);

class SilentPacer : public AudioOutput {
  public:
    explicit SilentPacer(AudioSource& source) : source_(source), start_(Clock::now()) {
        // The thread starts last, after every member it reads is initialised.
        thread_ = std::thread([this] { run(); });
    }

    ~SilentPacer() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // The clock's frame, unless the thread has fallen behind it: what was not rendered
    // cannot be heard.
    std::uint64_t frames_heard() const override {
        return std::min(elapsed_frames(Clock::now()), rendered_.load(std::memory_order_acquire));
    }

  private:
    std::uint64_t elapsed_frames(Clock::time_point now) const {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_).count();
        if (ns <= 0) return 0;
        const auto n = static_cast<std::uint64_t>(ns);
        return audio_frames_in(n, 1'000'000'000u);
    }

    void run() {
        std::array<std::int16_t, kBlockFrames * kAudioChannels> discard{};
        std::uint64_t rendered = 0;
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const std::uint64_t target = elapsed_frames(Clock::now()) + kLeadFrames;
            if (rendered < target) {
                // The mutex is released while rendering, so the destructor is not blocked.
                // stopping_ is read again only after the catch-up ends.
                lock.unlock();
                while (rendered < target) {
                    // Blocks are at most kBlockFrames: a gap of 1300 frames renders 512, 512, then
                    // 276.
                    const auto n = static_cast<std::size_t>(
                        std::min<std::uint64_t>(kBlockFrames, target - rendered));
                    source_.render(discard.data(), n);
                    rendered += n;
                    // The release store pairs with the acquire load in frames_heard.
                    rendered_.store(rendered, std::memory_order_release);
                }
                lock.lock();
                continue;
            }
            // Sleeps up to 5 ms, or until the destructor notifies, then recomputes the target.
            wake_.wait_for(lock, kWakeEvery, [this] { return stopping_; });
        }
    }

    AudioSource& source_;
    const Clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<std::uint64_t> rendered_{0};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioOutput> open_silent_output(AudioSource& source) {
    return std::make_unique<SilentPacer>(source);
}

}  // namespace tk
