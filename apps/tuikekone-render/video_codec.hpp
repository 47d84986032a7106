#pragma once
// The encoders ffmpeg is told to use for each container and quality, and how their pictures
// are described (colour matrix, range, primaries, transfer), so that players show the
// palette's own colours.

#include <string>
#include <vector>

#include "export/video_filter.hpp"
#include "render_options.hpp"

namespace tk::render {

// ffmpeg's options for the video and sound encoders and the container. `seekable`: ffmpeg
// may go back over what it wrote (an MP4 then gets its index at the front); else every byte
// is written once, in order (an MP4 in fragments).
std::vector<std::string> codec_arguments(const VideoSettings& video, bool seekable);

// The pixel format the video's encoder takes.
VideoPixels video_pixels(const VideoSettings& video);

}  // namespace tk::render
