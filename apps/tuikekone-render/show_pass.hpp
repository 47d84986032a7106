#pragma once
// One run of the show on the headless clock, up to the --seconds limit, and the hold of its
// last screen after it. A render runs the show once for its sound and its timeline, and once
// more for its pictures when it makes any: the virtual clock makes both runs the same show.

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/clock.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/text_screen.hpp"
#include "render_options.hpp"

namespace tk {
class ShowObserver;
}

namespace tk::render {

struct PassHooks {
    ShowObserver* observer = nullptr;
    // The sound as rendered, up to the limit.
    std::function<void(const std::int16_t* frames, std::size_t count)> sound;
    // At each refresh within the limit (and of the hold).
    std::function<void(const HeadlessPlatform& platform)> refresh;
    // Whether the last screen is held after the show's end (o.hold_ms).
    bool hold = false;
};

struct PassEnd {
    std::optional<int> exit_code;  // nothing when the limit stopped the show
    Ticks show_end = 0;            // when the show exited, or the limit
    Ticks render_end = 0;          // the end of the hold
    TextScreen text;               // the text screen as the show left it
};

PassEnd run_show_pass(const RenderOptions& o, const PassHooks& hooks,
                      const volatile std::sig_atomic_t* interrupted);

// The sound frames rendered up to show time t, as the headless clock renders them.
std::uint64_t audio_frames_at(Ticks t);

}  // namespace tk::render
