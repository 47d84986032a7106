#pragma once
// An existing file is replaced by a render only when the user says so: --force, or a "y" to
// the question asked when standard input is a terminal. A FIFO, a device or standard output
// is written to, not replaced, and needs no leave.

#include <filesystem>
#include <vector>

#include "render_options.hpp"

namespace tk::render {

// The outputs that would replace an existing regular file: a --video, --audio or --timeline
// file, or the first frame of an earlier render in --frames.
std::vector<std::filesystem::path> existing_outputs(const RenderOptions& o);

// Throws RenderError naming the first existing output unless --force was given or the user
// agrees at the terminal.
void confirm_overwrite(const RenderOptions& o);

}  // namespace tk::render
