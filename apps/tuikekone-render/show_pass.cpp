/*
 * Runs the show once on a headless platform with a virtual clock and stops it when show time
 * passes the limit or the interrupt flag is set. The sound sink trims the audio to the frames that
 * fall before the limit. The refresh hook throws to stop the show, so the caller's hooks see only
 * what lies within the limit. If the show ends on its own, an optional hold moves the clock
 * further on. The pass returns the exit code, both end times and the last text screen.
 */
#include "show_pass.hpp"

#include <limits>

#include "platform/audio.hpp"
#include "render_error.hpp"
#include "show/show.hpp"
#include "show/state.hpp"

namespace tk::render {

namespace {

// Thrown from the refresh hook when show time passes the --seconds limit.
struct StopAtLimit {};

}  // namespace

// Whole seconds and the remainder are scaled apart, so only the sub-second part is rounded down:
// two and a half seconds of ticks give 2 * kAudioRate + kAudioRate / 2 frames.
std::uint64_t audio_frames_at(Ticks t) {
    return (t / kTicksPerSecond) * kAudioRate +
           (t % kTicksPerSecond) * kAudioRate / kTicksPerSecond;
}

PassEnd run_show_pass(const RenderOptions& o, const PassHooks& hooks,
                      const volatile std::sig_atomic_t* interrupted) {
    // Without --seconds the limit is the largest Ticks, so neither limit check below ever fires.
    Ticks limit = o.stop_after.value_or(std::numeric_limits<Ticks>::max());
    HeadlessPlatform platform;
    platform.record_refreshes(false);
    platform.keep_audio(false);

    const std::uint64_t audio_limit = audio_frames_at(limit);
    std::uint64_t audio_done = 0;
    if (hooks.sound) {
        platform.set_audio_sink([&](const std::int16_t* sound, std::size_t count) {
            if (audio_done >= audio_limit) return;
            // A buffer that crosses the limit is cut, so the sound stops at exactly
            // audio_frames_at(limit) frames.
            count = std::size_t(std::min<std::uint64_t>(count, audio_limit - audio_done));
            hooks.sound(sound, count);
            audio_done += count;
        });
    }
    platform.on_refresh([&](const HeadlessPlatform& p) {
        // This check comes before the caller's hook, so no refresh past the limit reaches it; the
        // throw leaves run_show from inside.
        if (p.now() > limit) throw StopAtLimit{};
        if (interrupted != nullptr && *interrupted != 0) throw Interrupted{};
        if (hooks.refresh) hooks.refresh(p);
    });

    PassEnd end;
    {
        ShowOptions show_options;
        show_options.skip_description_file = true;
        show_options.observer = hooks.observer;
        ShowState state(platform, o.demo_dir, show_options);
        try {
            end.exit_code = run_show(state);
            end.show_end = platform.now();
        } catch (const StopAtLimit&) {
            end.show_end = limit;
        }
    }
    if (end.show_end > limit) {
        // It ended between the limit and the next refresh: stopped all the same.
        end.exit_code.reset();
        end.show_end = limit;
    }
    end.render_end = end.show_end;
    // The hold follows only a show that exited on its own, and the limit is lifted first so that
    // refreshes during delay_ms do not throw StopAtLimit.
    if (end.exit_code && o.hold_ms > 0 && hooks.hold) {
        limit = std::numeric_limits<Ticks>::max();
        platform.delay_ms(o.hold_ms);
        end.render_end = platform.now();
    }
    end.text = platform.vga().text;
    return end;
}

}  // namespace tk::render
