#pragma once
// The sound output when there is no sound device: a thread renders the song and throws the
// sound away at the pace a device would take it, so the song position moves on as it would
// with sound.

#include <memory>

#include "platform/audio.hpp"

namespace tk {

std::unique_ptr<AudioOutput> open_silent_output(AudioSource& source);

}  // namespace tk
