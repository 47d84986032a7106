#pragma once
// The example demo's music: a short four-channel tune made entirely by code.

#include <filesystem>

namespace tk::tools {

// Writes the tune as a ProTracker MOD ("M.K.", so name the file *.MOD): 140 beats a
// minute, about 7 s per order position, some positions cut short by pattern breaks.
void write_example_tune(const std::filesystem::path& file);

}  // namespace tk::tools
