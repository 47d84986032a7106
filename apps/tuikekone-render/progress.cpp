#include "progress.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tk::render {

Progress::Progress(bool enabled, std::size_t pictures)
    : enabled_(enabled),
      pictures_(pictures),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

void Progress::draw(Ticks show_time, std::size_t done, bool final) {
    const auto now = std::chrono::steady_clock::now();
    if (!final && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    const double wall = std::chrono::duration<double>(now - start_).count();
    const double show = ticks_to_seconds(show_time);
    constexpr int kBar = 24;
    const int filled = pictures_ == 0 ? kBar : int(kBar * std::min(done, pictures_) / pictures_);
    std::string bar(std::size_t(filled), '#');
    bar.resize(kBar, '.');
    const int minutes = int(show / 60);
    std::fprintf(stderr, "\r[%s] %zu/%zu pictures  %d:%04.1f show time  %.0fx real time\x1b[K",
                 bar.c_str(), done, pictures_, minutes, show - minutes * 60.0,
                 wall > 0 ? show / wall : 0.0);
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::finish(Ticks show_time, std::size_t done) {
    if (!enabled_) return;
    draw(show_time, done, true);
    std::fputc('\n', stderr);
}

}  // namespace tk::render
