#include "render_run.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>  // the checked module is freed here
#include <limits>
#include <memory>
#include <optional>
#include <variant>

#include "dos/files.hpp"
#include "export/frame_scaler.hpp"
#include "export/timeline.hpp"
#include "music/module_loader.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/text_raster.hpp"
#include "png_frames.hpp"
#include "progress.hpp"
#include "render_error.hpp"
#include "show/show.hpp"
#include "show/state.hpp"
#include "video_encoder.hpp"
#include "wav_writer.hpp"

namespace tk::render {
namespace {

// Thrown from the refresh hook when show time passes the --seconds limit.
struct StopAtLimit {};

// The sound frames rendered up to show time t, as the headless clock renders them.
std::uint64_t audio_frames_at(Ticks t) {
    return (t / kTicksPerSecond) * kAudioRate +
           (t % kTicksPerSecond) * kAudioRate / kTicksPerSecond;
}

// The same music the show will choose, checked before anything is written: a directory
// without music, or with a module the player refuses, is an error of the render.
void check_music(const std::filesystem::path& dir_path) {
    std::error_code ec;
    if (!std::filesystem::exists(dir_path, ec)) {
        throw RenderError(dir_path.string() + ": no such directory");
    }
    if (!std::filesystem::is_directory(dir_path, ec)) {
        throw RenderError(dir_path.string() + ": not a directory");
    }
    const Directory dir(dir_path);
    if (const int error = dir.listing_error()) {
        throw RenderError(dir_path.string() + ": " + std::strerror(error));
    }
    const std::optional<MusicFile> music = find_music(dir);
    if (!music) throw RenderError(dir_path.string() + ": no music (no *.S3M or *.MOD file)");
    LoadedModule module = load_module(music->file.path, music->player);
    if (auto* error = std::get_if<std::string>(&module)) {
        throw RenderError(music->file.path.string() + ": " + *error);
    }
}

std::size_t count_pictures(const std::filesystem::path& dir_path) {
    Directory dir(dir_path);
    DirectorySearch search(dir, "*.PCX");
    std::size_t n = 0;
    while (search.next()) ++n;
    return n;
}

}  // namespace

void run_render(const RenderOptions& o, const volatile std::sig_atomic_t* interrupted) {
    check_music(o.demo_dir);
    const std::size_t picture_count = count_pictures(o.demo_dir);

    // Every output is opened before the show, so that one that cannot be written stops the
    // render at once.
    std::optional<OutputFile> timeline_file;
    if (o.timeline) timeline_file.emplace(*o.timeline, interrupted);
    std::optional<WavWriter> wav;
    if (o.audio_wav) wav.emplace(*o.audio_wav, interrupted);
    std::unique_ptr<PngFrames> frames;
    if (o.frames_dir) frames = std::make_unique<PngFrames>(*o.frames_dir, interrupted);
    std::unique_ptr<VideoEncoder> video;
    if (o.video) {
        video = std::make_unique<VideoEncoder>(*o.video, o.container, o.width, o.height, o.fps,
                                               interrupted);
    }
    std::optional<FrameScaler> scaler;
    if (frames || video) scaler.emplace(o.width, o.height);

    Ticks limit = o.stop_after.value_or(std::numeric_limits<Ticks>::max());
    HeadlessPlatform platform;
    platform.record_refreshes(false);
    platform.keep_audio(false);
    TimelineRecorder timeline;
    timeline.set_limit(limit);
    Progress progress(o.progress && ::isatty(STDERR_FILENO) == 1, picture_count);

    const std::uint64_t audio_limit = audio_frames_at(limit);
    std::uint64_t audio_done = 0;
    platform.set_audio_sink([&](const std::int16_t* sound, std::size_t count) {
        if (audio_done >= audio_limit) return;
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, audio_limit - audio_done));
        if (wav) wav->write(sound, count);
        if (video) video->audio(sound, count);
        audio_done += count;
    });

    // A video frame shows the latest refresh at or before its instant; frames before the
    // first refresh are black.
    auto emit_video_frames = [&](Ticks before) {
        const std::uint64_t due = o.fps.frames_before(before);
        while (video->frames_written() < due) video->frame(scaler->rgb());
    };
    platform.on_refresh([&](const HeadlessPlatform& p) {
        const Ticks t = p.now();
        if (t > limit) throw StopAtLimit{};
        if (interrupted != nullptr && *interrupted != 0) throw Interrupted{};
        if (video) emit_video_frames(t);
        const bool video_needs =
            video && o.fps.frames_before(t + kTicksPerRefresh) > o.fps.frames_before(t);
        if (frames || video_needs) {
            const bool changed = scaler->draw(p.vga(), text_cursor_on(t / kTicksPerRefresh));
            if (frames) frames->write(*scaler, changed);
        }
        progress.update(t, timeline.pictures_ended());
    });

    std::optional<int> exit_code;
    Ticks show_end = 0;
    {
        ShowOptions show_options;
        show_options.skip_description_file = true;
        show_options.observer = &timeline;
        ShowState state(platform, o.demo_dir, show_options);
        try {
            exit_code = run_show(state);
            show_end = platform.now();
        } catch (const StopAtLimit&) {
            show_end = limit;
        }
    }
    if (show_end > limit) {
        // It ended between the limit and the next refresh: stopped all the same.
        exit_code.reset();
        show_end = limit;
    }

    Ticks render_end = show_end;
    if (exit_code && o.hold_ms > 0 && (frames || video)) {
        limit = std::numeric_limits<Ticks>::max();
        platform.delay_ms(o.hold_ms);
        render_end = platform.now();
    }

    if (video) {
        emit_video_frames(render_end);
        video->silence(
            static_cast<std::size_t>(audio_frames_at(render_end) - video->audio_written()));
        video->finish();
    }
    if (wav) {
        wav->write_silence(
            static_cast<std::size_t>(audio_frames_at(show_end) - wav->frames_written()));
        wav->finish();
    }
    if (frames) frames->finish();
    progress.finish(render_end, timeline.pictures_ended());

    TimelineEnd end;
    end.end = show_end;
    end.exit_code = exit_code;
    end.text = &platform.vga().text;
    const std::string json = timeline_json(timeline.pictures(), end);
    if (timeline_file) {
        timeline_file->write(json.data(), json.size());
        timeline_file->commit();
    }
}

}  // namespace tk::render
