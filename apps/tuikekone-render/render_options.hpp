#pragma once
// The command line of tuikekone-render.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "export/frame_rate.hpp"
#include "platform/clock.hpp"
#include "platform/scale_mode.hpp"

namespace tk::render {

enum class VideoContainer { mkv, mp4, webm };

// fast: quick to make, larger files; small: slower, smaller files; lossless: every pixel
// as rendered.
enum class VideoQuality { fast, small, lossless };

struct VideoSettings {
    VideoContainer container = VideoContainer::mkv;
    VideoQuality quality = VideoQuality::fast;
    std::optional<std::string> preset;  // x264's preset, over the quality's
    std::optional<int> crf;             // the encoder's constant rate factor, over the quality's
};

struct RenderOptions {
    std::filesystem::path demo_dir;
    // For the video, the audio and the timeline "-" is standard output.
    std::optional<std::filesystem::path> video;
    VideoSettings codec;
    std::optional<std::filesystem::path> frames_dir;
    std::optional<std::filesystem::path> audio_wav;
    std::optional<std::string> timeline;
    int width = 1440;
    int height = 1080;
    ScaleMode scale = ScaleMode::sharp;
    FrameRate fps = vga_frame_rate();
    // Show time after which the render stops.
    std::optional<Ticks> stop_after;
    // How long the last screen stays in the frames and the video after the show's end.
    std::uint32_t hold_ms = 3000;
    bool progress = true;
    // An existing output file may be replaced.
    bool force = false;
};

struct HelpRequested {};
struct VersionRequested {};
struct UsageError {
    std::string message;
};

using ParsedCommandLine = std::variant<RenderOptions, HelpRequested, VersionRequested, UsageError>;

ParsedCommandLine parse_command_line(int argc, const char* const* argv);

std::string help_text();

}  // namespace tk::render
