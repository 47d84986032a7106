#include "music/song_player.hpp"

#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>

namespace tk {
namespace {

// Frames either side of a tick boundary read one at a time. The tick length is worked out
// from the tempo; the window absorbs rounding that differs from the player's.
constexpr std::uint64_t kProbeWindow = 2;

}  // namespace

SongPlayer::SongPlayer(std::unique_ptr<openmpt::module> module) : module_(std::move(module)) {
    tick_length_ = tick_length();
    // The first frame is rendered now, before any output exists: the player settles on the
    // entry the song really starts at (past skip markers), and the show reads that position
    // from the moment the song starts, not a 0 that nothing plays.
    produce(ahead_, 1);
}

SongPlayer::~SongPlayer() = default;

void SongPlayer::render(std::int16_t* out, std::size_t frames) {
    if (frames == 0) return;
    std::copy(ahead_, ahead_ + kAudioChannels, out);
    produce(out + kAudioChannels, frames - 1);
    produce(ahead_, 1);
}

std::uint64_t SongPlayer::tick_length() const {
    // A tick lasts 2.5 / tempo seconds.
    std::int32_t tempo = module_->get_current_tempo();
    if (tempo <= 0) tempo = 125;
    return std::max<std::uint64_t>(1,
                                   kAudioRate * 5ull / (2ull * static_cast<std::uint64_t>(tempo)));
}

void SongPlayer::read(std::int16_t* out, std::size_t frames) {
    std::size_t done = 0;
    // At the end of the song a read stops short once and the next goes on from the start;
    // a song with nothing to play gives silence.
    for (int attempt = 0; attempt < 2 && done < frames; ++attempt) {
        done += module_->read_interleaved_stereo(kAudioRate, frames - done,
                                                 out + done * kAudioChannels);
    }
    std::fill(out + done * kAudioChannels, out + frames * kAudioChannels, std::int16_t{0});
}

void SongPlayer::produce(std::int16_t* out, std::size_t frames) {
    while (frames > 0) {
        const std::uint64_t boundary = tick_start_ + tick_length_;
        const std::uint64_t probe_from = boundary > kProbeWindow ? boundary - kProbeWindow : 0;
        const bool probing = !started_ || produced_ >= probe_from;
        const std::size_t piece =
            probing
                ? 1
                : static_cast<std::size_t>(std::min<std::uint64_t>(frames, probe_from - produced_));
        read(out, piece);
        out += piece * kAudioChannels;
        frames -= piece;
        produced_ += piece;
        started_ = true;

        const std::uint64_t last = produced_ - 1;
        const std::int32_t order = module_->get_current_order();
        const std::int32_t row = module_->get_current_row();
        if (order != order_ || row != row_) {
            // A new row begins on a tick: the frame just read, when read alone.
            tick_start_ = last;
            tick_length_ = tick_length();
            row_ = row;
            if (order != order_) {
                order_ = order;
                log_.record(last, static_cast<std::uint16_t>(order));
            }
        } else if (probing && last >= boundary + kProbeWindow) {
            // No new row at this tick; it began where the tempo says.
            tick_start_ = boundary;
            tick_length_ = tick_length();
        }
    }
}

}  // namespace tk
