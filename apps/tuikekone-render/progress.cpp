/*
 * Draws a one-line progress display on stderr, redrawn in place with a carriage return and an
 * erase-to-end-of-line escape. update throttles by call count and draw again by wall time, so
 * there is at most one redraw per 200 ms, except the final one from finish.
 */
#include "progress.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tk::render {

Progress::Progress(bool enabled, std::size_t pictures, std::optional<Ticks> length,
                   const char* label)
    : enabled_(enabled),
      pictures_(pictures),
      length_(length),
      label_(label),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

std::string minutes_seconds(double seconds) {
    const int minutes = int(seconds / 60);
    char text[32];
    // %04.1f pads the seconds to two digits: 75.3 gives "1:15.3", and 5.3 gives "0:05.3".
    std::snprintf(text, sizeof text, "%d:%04.1f", minutes, seconds - minutes * 60.0);
    return text;
}

void Progress::draw(Ticks show_time, std::size_t done, bool final) {
    const auto now = std::chrono::steady_clock::now();
    if (!final && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    const double wall = std::chrono::duration<double>(now - start_).count();
    const double show = ticks_to_seconds(show_time);
    const double speed = wall > 0 ? show / wall : 0.0;
    // The bar follows the show time when the length is known, else the pictures.
    constexpr int kBar = 24;
    double fraction = pictures_ == 0 ? 1.0 : double(std::min(done, pictures_)) / double(pictures_);
    std::string left;
    if (length_ && *length_ > 0) {
        fraction = std::min(1.0, double(show_time) / double(*length_));
        // Time left is the remaining show time divided by the speed: 20 s of a 60 s show done in
        // 10 s of wall time gives speed 2, so the 40 s still to show take 0:20.0.
        const double rest = ticks_to_seconds(*length_ - std::min(show_time, *length_));
        if (speed > 0) left = "  " + minutes_seconds(rest / speed) + " left";
    } else if (done > 0 && done < pictures_) {
        // Without the show's length, the pictures to come are taken to last as long as
        // those done.
        left =
            "  about " + minutes_seconds(wall * double(pictures_ - done) / double(done)) + " left";
    }
    // With 10 pictures and 4 done the fraction is 0.4, so the bar gets 9 '#' (24 × 0.4,
    // truncated), padded by resize with 15 '.'.
    std::string bar(std::size_t(kBar * fraction), '#');
    bar.resize(kBar, '.');
    std::fprintf(stderr, "\r%s%s[%s] %zu/%zu pictures  %s show time  %.1fx real time%s\x1b[K",
                 label_, *label_ != '\0' ? " " : "", bar.c_str(), done, pictures_,
                 minutes_seconds(show).c_str(), speed, left.c_str());
    std::fflush(stderr);
}

void Progress::finish(Ticks show_time, std::size_t done) {
    if (!enabled_) return;
    draw(show_time, done, true);
    std::fputc('\n', stderr);
}

}  // namespace tk::render
