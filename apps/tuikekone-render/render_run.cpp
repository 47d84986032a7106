#include "render_run.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>  // the checked module is freed here
#include <memory>
#include <optional>
#include <variant>

#include "dos/files.hpp"
#include "export/display_image.hpp"
#include "export/frame_scaler.hpp"
#include "export/timeline.hpp"
#include "music/module_loader.hpp"
#include "platform/text_raster.hpp"
#include "png_frames.hpp"
#include "progress.hpp"
#include "render_error.hpp"
#include "show_pass.hpp"
#include "soundtrack.hpp"
#include "video_encoder.hpp"
#include "wav_writer.hpp"

namespace tk::render {
namespace {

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

// Every output, opened before the show, so that one that cannot be written stops the render
// at once.
struct Outputs {
    std::optional<OutputFile> timeline;
    std::optional<WavWriter> wav;
    std::unique_ptr<PngFrames> frames;
    std::unique_ptr<VideoEncoder> video;
    std::optional<Soundtrack> soundtrack;  // the video's sound, made before its pictures
    bool pictures() const { return frames || video; }
};

void open_outputs(const RenderOptions& o, Outputs& out,
                  const volatile std::sig_atomic_t* interrupted) {
    if (o.timeline) out.timeline.emplace(*o.timeline, interrupted);
    if (o.audio_wav) out.wav.emplace(*o.audio_wav, interrupted);
    if (o.frames_dir) out.frames = std::make_unique<PngFrames>(*o.frames_dir, interrupted);
    if (o.video) {
        out.video = std::make_unique<VideoEncoder>(o, interrupted);
        out.soundtrack.emplace();
    }
}

// What one run of the show writes. With a video the show runs twice: first for its sound
// (and the timeline and the WAV), then for its pictures; else once for everything.
struct Pass {
    bool sound = false;
    bool pictures = false;
    std::optional<Ticks> length;  // the render's length, known from the run before
};

class PassRecorder {
  public:
    PassRecorder(const RenderOptions& o, Outputs& out, Pass pass, std::size_t picture_count)
        : o_(o),
          out_(out),
          pass_(pass),
          progress_(o.progress && ::isatty(STDERR_FILENO) == 1, picture_count, pass.length,
                    pass.sound && out.video ? "sound" : "") {
        if (pass_.pictures && out_.frames) scaler_.emplace(o.width, o.height, o.scale);
    }

    PassEnd run(TimelineRecorder& timeline, const volatile std::sig_atomic_t* interrupted) {
        timeline_ = &timeline;
        PassHooks hooks;
        hooks.observer = &timeline;
        hooks.hold = out_.pictures();
        if (pass_.sound) {
            hooks.sound = [this](const std::int16_t* s, std::size_t n) { sound(s, n); };
        }
        hooks.refresh = [this](const HeadlessPlatform& p) { refresh(p); };
        const PassEnd end = run_show_pass(o_, hooks, interrupted);
        if (pass_.sound) end_sound(end);
        if (pass_.pictures) end_pictures(end);
        progress_.finish(end.render_end, timeline.pictures_ended());
        return end;
    }

  private:
    void sound(const std::int16_t* frames, std::size_t count) {
        if (out_.wav) out_.wav->write(frames, count);
        if (out_.soundtrack) out_.soundtrack->write(frames, count);
    }

    // A video frame shows the latest refresh at or before its instant; frames before the
    // first refresh are black.
    void emit_video_frames(Ticks before) {
        const std::uint64_t due = o_.fps.frames_before(before);
        while (out_.video->frames_written() < due) out_.video->frame(image_);
    }

    void refresh(const HeadlessPlatform& p) {
        const Ticks t = p.now();
        if (pass_.pictures) {
            const bool cursor = text_cursor_on(t / kTicksPerRefresh);
            if (out_.video) {
                emit_video_frames(t);
                if (o_.fps.frames_before(t + kTicksPerRefresh) > o_.fps.frames_before(t)) {
                    image_.draw(p.vga(), cursor);
                }
            }
            if (out_.frames) out_.frames->write(*scaler_, scaler_->draw(p.vga(), cursor));
        }
        progress_.update(t, timeline_->pictures_ended());
    }

    // The WAV lasts as long as the show, the video's sound as long as the render.
    void end_sound(const PassEnd& end) {
        if (out_.wav) {
            out_.wav->write_silence(
                std::size_t(audio_frames_at(end.show_end) - out_.wav->frames_written()));
        }
        if (out_.soundtrack) out_.soundtrack->pad_to(audio_frames_at(end.render_end));
    }

    void end_pictures(const PassEnd& end) {
        if (out_.video) {
            emit_video_frames(end.render_end);
            out_.video->finish();
        }
        if (out_.frames) out_.frames->finish();
    }

    const RenderOptions& o_;
    Outputs& out_;
    Pass pass_;
    Progress progress_;
    TimelineRecorder* timeline_ = nullptr;
    DisplayImage image_;
    std::optional<FrameScaler> scaler_;
};

void write_timeline(OutputFile& file, const TimelineRecorder& timeline, const PassEnd& end) {
    TimelineEnd timeline_end;
    timeline_end.end = end.show_end;
    timeline_end.exit_code = end.exit_code;
    timeline_end.text = &end.text;
    const std::string json = timeline_json(timeline.pictures(), timeline_end);
    file.write(json.data(), json.size());
    file.commit();
}

}  // namespace

void run_render(const RenderOptions& o, const volatile std::sig_atomic_t* interrupted) {
    check_music(o.demo_dir);
    const std::size_t picture_count = count_pictures(o.demo_dir);
    Outputs out;
    open_outputs(o, out, interrupted);

    TimelineRecorder timeline;
    timeline.set_limit(o.stop_after.value_or(~Ticks{0}));
    const bool twice = out.video != nullptr;
    const PassEnd end = PassRecorder(o, out, {true, !twice, std::nullopt}, picture_count)
                            .run(timeline, interrupted);
    if (twice) {
        out.video->start(out.soundtrack->rewound_descriptor());
        TimelineRecorder again;  // counts the pictures for the progress line
        PassRecorder(o, out, {false, true, end.render_end}, picture_count).run(again, interrupted);
    }
    if (out.wav) out.wav->finish();
    if (out.timeline) write_timeline(*out.timeline, timeline, end);
}

}  // namespace tk::render
