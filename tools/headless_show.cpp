// Runs one whole show of a demo directory on the headless backend and prints its exit code:
// the show alone, without a window, a sound device or any output files, for measuring what
// the show itself needs (peak heap under valgrind's massif, leaks under LeakSanitizer).
//
//   headless-show [--keep-audio] [--record-refreshes] DEMO_DIR
//
// By default the rendered sound and the per-refresh record are not kept; the two options
// keep them, as a rendering for export does. The description file is left alone. The exit
// status is the show's exit code.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/headless/headless_platform.hpp"
#include "show/show.hpp"

int main(int argc, char** argv) {
    bool keep_audio = false;
    bool record_refreshes = false;
    const char* directory = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--keep-audio") {
            keep_audio = true;
        } else if (arg == "--record-refreshes") {
            record_refreshes = true;
        } else if (directory == nullptr && !arg.starts_with("-")) {
            directory = argv[i];
        } else {
            directory = nullptr;
            break;
        }
    }
    if (directory == nullptr) {
        std::fprintf(stderr, "usage: headless-show [--keep-audio] [--record-refreshes] DIR\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        std::fprintf(stderr, "headless-show: %s: not a directory\n", directory);
        return 2;
    }

    // On the heap, so that the frame memory, the text screen and the show's own state count
    // in the peak along with the buffers and the module.
    auto platform = std::make_unique<tk::HeadlessPlatform>();
    platform->keep_audio(keep_audio);
    platform->record_refreshes(record_refreshes);
    tk::ShowOptions options;
    options.skip_description_file = true;
    auto state = std::make_unique<tk::ShowState>(*platform, directory, options);
    const int code = tk::run_show(*state);
    std::printf("exit code %d after %.2f s of show time; kept %zu refreshes, %zu audio samples\n",
                code, tk::ticks_to_seconds(platform->now()), platform->refreshes().size(),
                platform->audio().size());
    return code;
}
