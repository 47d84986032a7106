#pragma once
// PNG encoding on the machine's other cores. Images go in, their PNG bytes come out in the
// order they went in; at most a few images wait or are being encoded at any time, so the
// memory stays bounded whatever the number of frames.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "png_image.hpp"

namespace tk::render {

class PngWorkers {
  public:
    explicit PngWorkers(unsigned threads);
    // Stops the threads; what was not taken is dropped.
    ~PngWorkers();
    PngWorkers(const PngWorkers&) = delete;
    PngWorkers& operator=(const PngWorkers&) = delete;

    // How many images may be given before the oldest is taken.
    std::size_t capacity() const { return capacity_; }
    std::size_t pending() const { return jobs_.size(); }
    void give(PngImage image);
    // Whether the oldest image given is encoded.
    bool oldest_ready();
    // The oldest image's PNG bytes, waiting for them; rethrows its encoding's failure.
    std::vector<std::uint8_t> take_oldest();

  private:
    struct Job {
        PngImage image;
        std::vector<std::uint8_t> png;
        std::exception_ptr error;
        bool done = false;
    };
    void work();

    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wanted_, finished_;
    std::deque<std::shared_ptr<Job>> jobs_;     // all given and not yet taken, oldest first
    std::deque<std::shared_ptr<Job>> waiting_;  // not yet picked up by a thread
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace tk::render
