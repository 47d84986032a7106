/*
 * Turns argv into a RenderOptions, or into a help, version or usage-error result, in two passes.
 * The loop reads each argument in order and routes options that take a value through set_option
 * and its helpers, which check and store one value at a time into a Reading. Once the whole line
 * is read, settle checks what depends on several options together: the video container taken from
 * --format or the file's extension, that container's codec limits, and the single use of standard
 * output. Any failure returns a UsageError whose message names the option and the refused value.
 */
#include "render_options.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

namespace tk::render {

// The text shown for --help; its option list and the names in takes_value and set_option are kept
// in step by hand.
std::string help_text() {
    return R"(Usage: tuikekone-render [OPTIONS] DEMO_DIR
       tuikekone-render --help | --version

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
                     as long as the show, silent after the music has stopped;
                     WAV only: a FILE with another extension is refused
  --timeline FILE    the pictures and their effects as JSON

A FILE (and each frame in DIR) that is a regular file or a new name appears only
when complete, written under a temporary name beside it and renamed; a symbolic
link is followed and the file it leads to is replaced, the link staying as it is.
A FIFO, a device or /dev/stdout is written in place and never removed; '-' is
standard output (for one output at most). A WAV written in place has FFFFFFFFh
for its sizes (up to the end of the stream); an MP4 written in place is
fragmented. An existing file (or frame 000000.png in DIR) is replaced only with
--force, or when the answer to the question asked on a terminal is y.

Picture and time:
  --size WxH         size of the video and the PNG frames (default 1440x1080).
                     A whole multiple of 320x200 shows the frame memory pixel for
                     pixel (320x200: as it is stored); any other size shows the
                     display in its largest centred 4:3 area, with black borders.
                     Text screens (720x400) scale into the same area.
  --scale MODE       how the picture is enlarged (video and PNG frames):
                     sharp    every source pixel the same size, only the boundary
                              between two pixels blended (the default)
                     nearest  each pixel the nearest source pixel: uneven rows and
                              columns when the factor is not whole
                     integer  the largest whole factor of each side that fits,
                              pixel for pixel, centred in black
  --fps RATE         video frame rate: 70.086 (default, one frame per refresh) or
                     another rate such as 60, 50 or 30000/1001; every frame shows
                     what the display showed at its instant
  --seconds N        stop after N seconds of show time (a song whose position
                     never moves never ends); every output ends at N seconds
  --hold SECONDS     after the show's end, keep its last screen in the video and
                     the frames this long (default 3; 0 ends them with the show)
  --no-progress      no progress bar (it is shown only when stderr is a terminal)
  --force            replace existing output files without asking
  --help             this text
  --version          the version line

Video encoding (ffmpeg; the colours are tagged BT.709, limited range):
  --quality Q        fast (the default: x264 ultrafast, animation tuning, CRF 18;
                     VP9 realtime), small (x264 slow, CRF 20; VP9 good) or
                     lossless (every pixel as rendered: H.264 RGB, or VP9 RGB)
  --preset NAME      x264's preset over the quality's (ultrafast ... veryslow);
                     .mkv and .mp4 only
  --crf N            the encoder's constant rate factor over the quality's: lower
                     is better and larger (x264 0-51, VP9 0-63)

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
    // Names are matched exactly and in lower case, so an extension such as "MKV" names no
    // container.
    if (name == "mkv") return VideoContainer::mkv;
    if (name == "mp4") return VideoContainer::mp4;
    if (name == "webm") return VideoContainer::webm;
    return std::nullopt;
}

// The whole text must be a decimal int: "12px", "", " 12", a leading '+' or a value out of int
// range give nullopt. A minus sign is accepted, so callers check the range.
std::optional<int> parse_int(std::string_view s) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Builds the message: --size with "640" gives "--size wants WIDTHxHEIGHT, 1 to 8192 each, not
// '640'".
UsageError wants(std::string_view option, std::string_view what, std::string_view value) {
    return UsageError{std::string(option) + " wants " + std::string(what) + ", not '" +
                      std::string(value) + "'"};
}

// The command line as it is read: the options so far and what only the whole line settles.
struct Reading {
    RenderOptions options;
    // Held apart from options because --video may come after --format on the line; settle_video
    // chooses the container from it.
    std::optional<VideoContainer> format;
    // Kept so that settle can refuse these options when no --video was given.
    bool codec_given = false;  // --quality, --preset or --crf
    bool have_dir = false;
};

using Outcome = std::optional<UsageError>;

Outcome set_size(RenderOptions& options, std::string_view v) {
    // Splits at the first x or X: "640x480" gives 640 and 480. "640x480x2" fails because "480x2"
    // is not a whole number, and a value with no x leaves both unset.
    const auto x = v.find_first_of("xX");
    std::optional<int> w, h;
    if (x != std::string_view::npos) {
        w = parse_int(v.substr(0, x));
        h = parse_int(v.substr(x + 1));
    }
    if (!w || !h || *w < 1 || *h < 1 || *w > 8192 || *h > 8192) {
        return wants("--size", "WIDTHxHEIGHT, 1 to 8192 each", v);
    }
    options.width = *w;
    options.height = *h;
    return std::nullopt;
}

std::optional<VideoQuality> quality_named(std::string_view name) {
    if (name == "fast") return VideoQuality::fast;
    if (name == "small") return VideoQuality::small;
    if (name == "lossless") return VideoQuality::lossless;
    return std::nullopt;
}

bool is_x264_preset(std::string_view name) {
    // An exact, case-sensitive match against x264's preset names.
    for (std::string_view preset : {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                    "medium", "slow", "slower", "veryslow"}) {
        if (name == preset) return true;
    }
    return false;
}

// The settings of the video's encoder.
Outcome set_codec(VideoSettings& codec, std::string_view option, std::string_view v) {
    if (option == "--quality") {
        const auto quality = quality_named(v);
        // An unknown name leaves codec.quality unchanged and returns the error.
        if (!quality) return wants(option, "fast, small or lossless", v);
        codec.quality = *quality;
    } else if (option == "--preset") {
        if (!is_x264_preset(v)) return wants(option, "an x264 preset (ultrafast ... veryslow)", v);
        codec.preset = std::string(v);
    } else {
        // Only --crf reaches here. The range is VP9's 0 to 63 because the container is unknown
        // until the whole line is read; settle_codec narrows it to 51 for x264.
        const auto crf = parse_int(v);
        if (!crf || *crf < 0 || *crf > 63) return wants(option, "a whole number 0 to 63", v);
        codec.crf = *crf;
    }
    return std::nullopt;
}

Outcome set_time(RenderOptions& options, std::string_view option, std::string_view v) {
    const auto t = parse_seconds(v);
    // A zero --seconds is refused, while a zero --hold passes.
    if (!t || (option == "--seconds" && *t == 0)) return wants(option, "a number of seconds", v);
    if (option == "--seconds") {
        options.stop_after = *t;
    } else {
        if (*t > 3600 * kTicksPerSecond) return UsageError{"--hold is at most 3600 seconds"};
        // Converted from ticks to whole milliseconds, truncating; the 3600-second cap keeps the
        // result well within uint32.
        options.hold_ms = static_cast<std::uint32_t>(*t / kTicksPerMs);
    }
    return std::nullopt;
}

// An option that takes a value, given its value.
Outcome set_option(Reading& r, std::string_view option, std::string_view v) {
    // A repeated option overwrites the earlier value, so the last one on the line wins.
    RenderOptions& o = r.options;
    if (option == "--format") {
        // Stored in Reading, not in options: only settle can tell whether a --video goes with it.
        r.format = container_named(v);
        if (!r.format) return wants("--format", "mkv, mp4 or webm", v);
    } else if (option == "--quality" || option == "--preset" || option == "--crf") {
        r.codec_given = true;
        return set_codec(o.codec, option, v);
    } else if (option == "--scale") {
        const auto mode = parse_scale_mode(v);
        if (!mode) return wants(option, "sharp, nearest or integer", v);
        o.scale = *mode;
    } else if (option == "--video" || option == "--frames" || option == "--audio" ||
               option == "--timeline") {
        // An empty value, as from "--video=", is refused here rather than taken as a path.
        if (v.empty()) return UsageError{std::string(option) + " needs a value"};
        if (option == "--video") o.video = std::filesystem::path(v);
        if (option == "--frames") o.frames_dir = std::filesystem::path(v);
        if (option == "--audio") o.audio_wav = std::filesystem::path(v);
        // The timeline is kept as a string, not a path; "-" means standard output for it as for
        // the video and the audio.
        if (option == "--timeline") o.timeline = std::string(v);
    } else if (option == "--size") {
        return set_size(o, v);
    } else if (option == "--fps") {
        const auto rate = parse_frame_rate(v);
        if (!rate) return wants("--fps", "a rate such as 70.086, 60 or 30000/1001", v);
        o.fps = *rate;
    } else {
        return set_time(o, option, v);
    }
    return std::nullopt;
}

bool takes_value(std::string_view option) {
    // Each name here is passed to set_option. Any name it does not test for ends in set_time,
    // which treats everything but --seconds as --hold.
    for (std::string_view name :
         {"--format", "--video", "--frames", "--audio", "--timeline", "--size", "--fps",
          "--seconds", "--hold", "--scale", "--quality", "--preset", "--crf"}) {
        if (option == name) return true;
    }
    return false;
}

Outcome settle_codec(const VideoSettings& codec) {
    // Runs only after settle_video has set the container. For example, --crf 55 passes with .webm
    // but is refused with .mp4, and --preset is refused with .webm.
    const bool vp9 = codec.container == VideoContainer::webm;
    if (codec.preset && vp9) return UsageError{"--preset is x264's: for .mkv and .mp4"};
    if (codec.crf && codec.quality == VideoQuality::lossless) {
        return UsageError{"--crf has no use with --quality lossless"};
    }
    if (codec.crf && !vp9 && *codec.crf > 51) return UsageError{"--crf is 0 to 51 for x264"};
    return std::nullopt;
}

// The WAV file's name, if it has an extension, says so: another (.mp3, .flac) would promise
// what the file is not.
Outcome check_audio_name(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Lower-cased so that "OUT.WAV" passes; the error still quotes the extension as typed.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Names with no extension, and "-", are accepted.
    if (path == "-" || extension.empty() || extension == ".wav") return std::nullopt;
    return UsageError{"--audio writes WAV only: its FILE ends in .wav, not '" +
                      path.extension().string() + "'"};
}

// The video's container, from --format or the file's extension.
Outcome settle_video(Reading& r) {
    RenderOptions& o = r.options;
    // Checked first because "-" has no extension, so its container can only come from --format.
    if (*o.video == "-" && !r.format)
        return UsageError{"--video - needs --format mkv, mp4 or webm"};
    const std::string extension = o.video->extension().string();
    const auto by_name =
        container_named(std::string_view(extension).substr(extension.empty() ? 0 : 1));
    if (!r.format && !by_name) {
        return UsageError{"--video FILE must end in .mkv, .mp4 or .webm (or give --format)"};
    }
    // --format wins over the name: --format mp4 with out.mkv writes MP4.
    o.codec.container = r.format ? *r.format : *by_name;
    // The default 1440x1080 passes; --size 321x200 is refused, but only when a video is asked for.
    if (o.width % 2 != 0 || o.height % 2 != 0) {
        return UsageError{"--video needs an even width and height"};
    }
    return settle_codec(o.codec);
}

// What holds only for the line as a whole.
Outcome settle(Reading& r) {
    RenderOptions& o = r.options;
    // The checks run in this order, so the first one that fails gives the message the user sees.
    if (!r.have_dir) return UsageError{"no demo directory given"};
    if (r.format && !o.video) return UsageError{"--format is the container of --video"};
    if (r.codec_given && !o.video) {
        return UsageError{"--quality, --preset and --crf are for --video"};
    }
    if (o.audio_wav) {
        if (Outcome error = check_audio_name(*o.audio_wav)) return error;
    }
    if (o.frames_dir && *o.frames_dir == "-") {
        return UsageError{"--frames takes a directory; '-' is none"};
    }
    // Each comparison adds 0 or 1, counting the outputs named "-"; --frames cannot be among them,
    // since "-" was refused for it above.
    const int to_stdout = (o.video && *o.video == "-") + (o.audio_wav && *o.audio_wav == "-") +
                          (o.timeline && *o.timeline == "-");
    if (to_stdout > 1) return UsageError{"only one output can go to standard output ('-')"};
    if (o.video) {
        if (Outcome error = settle_video(r)) return error;
    }
    // With no output asked for, the timeline goes to standard output. This comes after the count
    // above and cannot break it, because no other output exists.
    if (!o.video && !o.frames_dir && !o.audio_wav && !o.timeline) o.timeline = "-";
    return std::nullopt;
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
    // Reading starts from RenderOptions' defaults, so only the options given change anything.
    Reading r;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> value;
        // Only arguments starting with -- split, at their first '=': "--video=a=b.mkv" gives the
        // value "a=b.mkv".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Returned as soon as it is reached, ignoring later arguments, but an error earlier on the
        // line is returned first.
        if (arg == "--help" || arg == "-h") return HelpRequested{};
        if (arg == "--version") return VersionRequested{};
        if (arg == "--no-progress") {
            r.options.progress = false;
        } else if (arg == "--force") {
            r.options.force = true;
        } else if (takes_value(arg)) {
            // With no '=', the next argument is taken as the value whatever it looks like, so
            // "--video -" names standard output.
            if (!value && i + 1 < argc) value = argv[++i];
            if (!value) return UsageError{std::string(arg) + " needs a value"};
            if (Outcome error = set_option(r, arg, *value)) return *error;
        } else if (arg.starts_with("-") && arg != "-") {
            return UsageError{"unknown option " + std::string(arg)};
        } else if (!r.have_dir) {
            r.options.demo_dir = std::filesystem::path(arg);
            r.have_dir = true;
        } else {
            // A second positional argument is refused rather than replacing the first.
            return UsageError{"only one demo directory, please ('" + std::string(arg) + "')"};
        }
    }
    // Combinations of options can be judged only after every argument is read.
    if (Outcome error = settle(r)) return *error;
    return r.options;
}

}  // namespace tk::render
