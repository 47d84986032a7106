/*
 * Encodes images to PNG on a pool of threads and hands the results back strictly in the order the
 * images were given. Each image becomes a shared Job that sits in two queues under one mutex:
 * waiting_, which the worker threads pop from, and jobs_, which take_oldest pops from once its
 * front job is marked done. give never checks capacity(), so the caller compares pending() with it
 * before giving more.
 */
#include "png_workers.hpp"

namespace tk::render {

PngWorkers::PngWorkers(unsigned threads) : capacity_(std::size_t(threads) + 2) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

PngWorkers::~PngWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wanted_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void PngWorkers::work() {
    while (true) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wanted_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            // A stopping thread returns before looking at waiting_, so jobs still queued are never
            // encoded.
            if (stopping_) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        try {
            encode_png(job->image, job->png);
        } catch (...) {
            job->error = std::current_exception();
        }
        // The image is released before done is set, so a finished job holds only its PNG bytes.
        job->image = PngImage{};  // its memory back at once
        {
            std::lock_guard lock(mutex_);
            job->done = true;
        }
        // notify_all because take_oldest waits only for the front job, which may not be the one
        // just finished.
        finished_.notify_all();
    }
}

void PngWorkers::give(PngImage image) {
    auto job = std::make_shared<Job>();
    job->image = std::move(image);
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(job);
        waiting_.push_back(std::move(job));
    }
    wanted_.notify_one();
}

bool PngWorkers::oldest_ready() {
    std::lock_guard lock(mutex_);
    return !jobs_.empty() && jobs_.front()->done;
}

std::vector<std::uint8_t> PngWorkers::take_oldest() {
    std::shared_ptr<Job> job;
    {
        std::unique_lock lock(mutex_);
        // A caller must have given an image not yet taken, since the wait reads jobs_.front().
        finished_.wait(lock, [this] { return jobs_.front()->done; });
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    if (job->error) std::rethrow_exception(job->error);
    return std::move(job->png);
}

}  // namespace tk::render
