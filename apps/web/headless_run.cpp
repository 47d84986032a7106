/*
 * Runs a demo's show to its end on the headless platform, with a timeline recorder as the
 * observer. It then turns the recorded pictures and the end state into JSON: the platform's clock,
 * the exit code and the text screen. Any std::exception becomes an "error: " string instead of
 * escaping.
 */
#include "headless_run.hpp"

#include <exception>
#include <optional>

#include "dos/files.hpp"
#include "export/timeline.hpp"
#include "music/music.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/program_exit.hpp"
#include "show/show.hpp"
#include "show/state.hpp"

namespace tk::web {

std::string headless_timeline(const std::filesystem::path& demo_dir) {
    try {
        // A demo without music gives no timeline, as with the render tool.
        const Directory dir(demo_dir);
        if (!find_music(dir)) return "error: no music (no *.S3M or *.MOD file)";

        HeadlessPlatform platform;
        platform.record_refreshes(false);
        platform.keep_audio(false);
        TimelineRecorder timeline;
        std::optional<int> exit_code;
        {
            ShowOptions options;
            options.skip_description_file = true;
            options.observer = &timeline;
            ShowState state(platform, demo_dir, options);
            try {
                exit_code = run_show(state);
            } catch (const ProgramExit& exit) {
                // A ProgramExit thrown inside the show counts as an ordinary end with its code,
                // not as an error.
                exit_code = exit.code;
            }
        }
        TimelineEnd end;
        end.end = platform.now();
        end.exit_code = exit_code;
        // This is a pointer into the platform, not a copy, so the platform must outlive the
        // timeline_json call.
        end.text = &platform.vga().text;
        return timeline_json(timeline.pictures(), end);
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace tk::web
