#pragma once
// The ffmpeg filter chain that enlarges what the display shows (a DisplayImage: 320x200 for
// graphics, 720x400 for text, changing with the mode) to a video's size, into the same area
// the PNG frames use, and turns it into the encoder's pixel format. ffmpeg re-reads the
// chain's sizes whenever the input's size changes, so one chain serves both modes.

#include <string>

#include "platform/scale_mode.hpp"

namespace tk {

enum class VideoPixels {
    yuv420p,  // BT.709, limited range: what every player takes
    rgb24,    // lossless H.264 (libx264rgb)
    gbrp,     // lossless VP9
};

std::string video_filter(int width, int height, ScaleMode mode, VideoPixels pixels);

// The name ffmpeg gives the pixel format.
const char* pixel_format_name(VideoPixels pixels);

}  // namespace tk
