#pragma once
// Sound through SDL2: 44100 Hz, 16-bit stereo, filled from the source on SDL's audio
// thread. Without a device (none opens, or sound is not wanted) the song is paced
// silently instead, so that it moves on as it would with sound.

#include <memory>

#include "platform/audio.hpp"

namespace tk {

std::unique_ptr<AudioOutput> open_sdl_audio(AudioSource& source, bool sound);

}  // namespace tk
