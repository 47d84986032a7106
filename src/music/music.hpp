#pragma once
// The system's layer over the module player: set-up, start of a song, song position,
// shut-down. A failure shows "MIDAS Error: " and a text in text mode and ends the program.

#include <cstdint>
#include <string>

#include "dos/files.hpp"

namespace tk {

struct ShowState;

enum class ModulePlayer { s3m, mod };

void music_set_up(ShowState& s);
void start_song(ShowState& s, const FoundFile& file, ModulePlayer player);
// The order-list index of what is being heard. Constant time; never waits.
std::uint16_t song_position(ShowState& s);
void music_shut_down(ShowState& s);

}  // namespace tk
