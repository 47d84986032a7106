#include "render_options.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tk::render {

std::string help_text() {
    return R"(Usage: tuikekone-render [OPTIONS] DEMO_DIR

Runs the show of DEMO_DIR on a virtual clock, as fast as the machine allows, and
writes what it showed and played. The demo directory is never changed: the
description-file step is skipped and no key is pressed. The same directory gives
the same timeline, PNG frames and WAV, byte for byte, every time.

Outputs (any of them; with none, the timeline goes to standard output):
  --video FILE       the show with its music as a video, encoded by ffmpeg in the
                     container FILE's extension names: .mkv (H.264 and FLAC),
                     .mp4 (H.264 and AAC) or .webm (VP9 and Opus)
  --format NAME      the video's container whatever FILE's name: mkv, mp4 or webm;
                     needed for --video - (standard output)
  --frames DIR       one PNG per display refresh, DIR/000000.png being the first
                     refresh (shown at 1/70.086 s); numbered like start_refresh.
                     Numbered frames of an earlier render beyond the last are removed
  --audio FILE.wav   the music as the show heard it (44100 Hz, 16-bit stereo),
                     as long as the show, silent after the music has stopped
  --timeline FILE    the pictures and their effects as JSON

A FILE (and each frame in DIR) that is a regular file or a new name appears only
when complete, written under a temporary name beside it and renamed; a symbolic
link is followed and the file it leads to is replaced, the link staying as it is.
A FIFO, a device or /dev/stdout is written in place and never removed; '-' is
standard output (for one output at most). A WAV written in place has FFFFFFFFh
for its sizes (up to the end of the stream); an MP4 written in place is
fragmented.

Picture and time:
  --size WxH         size of the video and the PNG frames (default 1440x1080).
                     A whole multiple of 320x200 shows the frame memory pixel for
                     pixel (320x200: as it is stored); any other size shows the
                     display in its largest centred 4:3 area, with black borders.
                     Nearest neighbour; text screens (720x400) scale the same way.
  --fps RATE         video frame rate: 70.086 (default, one frame per refresh) or
                     another rate such as 60, 50 or 30000/1001; every frame shows
                     what the display showed at its instant
  --seconds N        stop after N seconds of show time (a song whose position
                     never moves never ends); every output ends at N seconds
  --hold SECONDS     after the show's end, keep its last screen in the video and
                     the frames this long (default 3; 0 ends them with the show)
  --no-progress      no progress bar (it is shown only when stderr is a terminal)
  --help             this text

Timeline (JSON):
  refresh_hz         the display's refresh rate, 25175000 / 359200 Hz
  pictures           one object per picture shown, in order:
    file             its name as the directory search gave it (UTF-8)
    effect_kind      0 plain copy, 1 plasma warp, 2 blink, 3 palette slide, 4 wobble
    effect_param     0..7
    start_position   the song position it stays on
    start_refresh    index of the first refresh showing its first frame (the PNG of
                     that number)
    start_s          that refresh's show time, (start_refresh + 1) / refresh_hz:
                     when the picture appears on the display
    end_s            show time of the first refresh that no longer shows it, the one
                     after the refresh with its last frame (drawn once the song had
                     moved on); the show's end when that comes first (--seconds).
                     The picture is on the display from start_s up to end_s, and
                     end_s >= start_s (one refresh more for a picture of one frame)
    frames           effect frames drawn
  text_screen        the text screen's lines at the end, trailing blanks removed
  end_s              show time at which the show exited (or was stopped)
  exit_code          the exit code the show ended with (0 after the closing text,
                     1 after an abort, an I/O error's number ...); null when
                     --seconds stopped the show before it exited

Exit status: 0 when every output was written, whatever the show's own exit code;
1 on an error (no such directory, no music, an invalid module, an output that
cannot be written, ffmpeg missing or failing): one line on standard error, and no
partial file is left (what went to a FIFO, a device or standard output stays
sent); 2 on a wrong command line; 130 when interrupted.
)";
}

namespace {

// The container a --format value or a file extension (without its dot) names.
std::optional<VideoContainer> container_named(std::string_view name) {
    if (name == "mkv") return VideoContainer::mkv;
    if (name == "mp4") return VideoContainer::mp4;
    if (name == "webm") return VideoContainer::webm;
    return std::nullopt;
}

std::optional<int> parse_int(std::string_view s) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
    RenderOptions options;
    std::optional<VideoContainer> format;
    bool have_dir = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool has_value = false;
        if (arg.starts_with("--")) {
            if (auto eq = arg.find('='); eq != std::string_view::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                has_value = true;
            }
        }
        auto take_value = [&]() -> std::optional<std::string_view> {
            if (has_value) return value;
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        auto missing = [&] { return UsageError{std::string(arg) + " needs a value"}; };
        if (arg == "--help" || arg == "-h") return HelpRequested{};
        if (arg == "--no-progress") {
            options.progress = false;
        } else if (arg == "--format") {
            auto v = take_value();
            if (!v) return missing();
            auto container = container_named(*v);
            if (!container) {
                return UsageError{"--format wants mkv, mp4 or webm, not '" + std::string(*v) + "'"};
            }
            format = *container;
        } else if (arg == "--video" || arg == "--frames" || arg == "--audio" ||
                   arg == "--timeline") {
            auto v = take_value();
            if (!v || v->empty()) return missing();
            if (arg == "--video") options.video = std::filesystem::path(*v);
            if (arg == "--frames") options.frames_dir = std::filesystem::path(*v);
            if (arg == "--audio") options.audio_wav = std::filesystem::path(*v);
            if (arg == "--timeline") options.timeline = std::string(*v);
        } else if (arg == "--size") {
            auto v = take_value();
            if (!v) return missing();
            auto x = v->find_first_of("xX");
            std::optional<int> w, h;
            if (x != std::string_view::npos) {
                w = parse_int(v->substr(0, x));
                h = parse_int(v->substr(x + 1));
            }
            if (!w || !h || *w < 1 || *h < 1 || *w > 8192 || *h > 8192) {
                return UsageError{"--size wants WIDTHxHEIGHT, 1 to 8192 each, not '" +
                                  std::string(*v) + "'"};
            }
            options.width = *w;
            options.height = *h;
        } else if (arg == "--fps") {
            auto v = take_value();
            if (!v) return missing();
            auto rate = parse_frame_rate(*v);
            if (!rate) {
                return UsageError{"--fps wants a rate such as 70.086, 60 or 30000/1001, not '" +
                                  std::string(*v) + "'"};
            }
            options.fps = *rate;
        } else if (arg == "--seconds" || arg == "--hold") {
            auto v = take_value();
            if (!v) return missing();
            auto t = parse_seconds(*v);
            if (!t || (arg == "--seconds" && *t == 0)) {
                return UsageError{std::string(arg) + " wants a number of seconds, not '" +
                                  std::string(*v) + "'"};
            }
            if (arg == "--seconds") options.stop_after = *t;
            if (arg == "--hold") {
                if (*t > 3600 * kTicksPerSecond)
                    return UsageError{"--hold is at most 3600 seconds"};
                options.hold_ms = static_cast<std::uint32_t>(*t / kTicksPerMs);
            }
        } else if (arg.starts_with("-") && arg != "-") {
            return UsageError{"unknown option " + std::string(arg)};
        } else if (!have_dir) {
            options.demo_dir = std::filesystem::path(arg);
            have_dir = true;
        } else {
            return UsageError{"only one demo directory, please ('" + std::string(arg) + "')"};
        }
    }
    if (!have_dir) return UsageError{"no demo directory given"};
    if (format && !options.video) return UsageError{"--format is the container of --video"};
    if (options.frames_dir && *options.frames_dir == "-") {
        return UsageError{"--frames takes a directory; '-' is none"};
    }
    const int to_stdout = (options.video && *options.video == "-") +
                          (options.audio_wav && *options.audio_wav == "-") +
                          (options.timeline && *options.timeline == "-");
    if (to_stdout > 1) return UsageError{"only one output can go to standard output ('-')"};
    if (options.video) {
        if (*options.video == "-" && !format) {
            return UsageError{"--video - needs --format mkv, mp4 or webm"};
        }
        const std::string extension = options.video->extension().string();
        auto by_name =
            container_named(std::string_view(extension).substr(extension.empty() ? 0 : 1));
        if (!format && !by_name) {
            return UsageError{"--video FILE must end in .mkv, .mp4 or .webm (or give --format)"};
        }
        options.container = format ? *format : *by_name;
        if (options.width % 2 != 0 || options.height % 2 != 0) {
            return UsageError{"--video needs an even width and height"};
        }
    }
    if (!options.video && !options.frames_dir && !options.audio_wav && !options.timeline) {
        options.timeline = "-";
    }
    return options;
}

}  // namespace tk::render
