/*
 * Keeps one song and its output; play() replaces both, and close() frees them, output first.
 */
#include "music/music_system.hpp"

#include "platform/platform.hpp"

namespace tk {

void MusicSystem::play(Platform& platform, std::unique_ptr<SongPlayer> song) {
    close();
    // Cleared after close() so the new song can be closed again.
    closed_ = false;
    song_ = std::move(song);
    output_ = platform.open_audio(*song_);
}

std::uint16_t MusicSystem::position() const {
    if (!song_ || !output_) return 0;
    return song_->order_at(output_->frames_heard());
}

void MusicSystem::close() {
    if (closed_) return;
    output_.reset();
    song_.reset();
    closed_ = true;
}

}  // namespace tk
