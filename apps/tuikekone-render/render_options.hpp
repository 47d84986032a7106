#pragma once
// The command line of tuikekone-render.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "export/frame_rate.hpp"
#include "platform/clock.hpp"

namespace tk::render {

enum class VideoContainer { mkv, mp4, webm };

struct RenderOptions {
    std::filesystem::path demo_dir;
    // For the video, the audio and the timeline "-" is standard output.
    std::optional<std::filesystem::path> video;
    VideoContainer container = VideoContainer::mkv;
    std::optional<std::filesystem::path> frames_dir;
    std::optional<std::filesystem::path> audio_wav;
    std::optional<std::string> timeline;
    int width = 1440;
    int height = 1080;
    FrameRate fps = vga_frame_rate();
    // Show time after which the render stops.
    std::optional<Ticks> stop_after;
    // How long the last screen stays in the frames and the video after the show's end.
    std::uint32_t hold_ms = 3000;
    bool progress = true;
};

struct HelpRequested {};
struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<RenderOptions, HelpRequested, UsageError>;

ParsedCommandLine parse_command_line(int argc, const char* const* argv);

std::string help_text();

}  // namespace tk::render
