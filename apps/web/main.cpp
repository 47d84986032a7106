// The show in a web page. The page (page.js) puts a demo's files into the program's file
// system and calls one of the two entry points below.

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <string>

#include "headless_run.hpp"
#include "platform/program_exit.hpp"
#include "platform/web/web_platform.hpp"
#include "show/show.hpp"

extern "C" {

// The lock-step timeline of the demo in `dir` (see headless_run.hpp); valid until the next
// call.
EMSCRIPTEN_KEEPALIVE const char* tk_web_timeline(const char* dir) {
    static std::string json;
    json = tk::web::headless_timeline(dir);
    return json.c_str();
}

// Plays the show of the demo in `dir` in the page and returns its exit code, or -1 when it
// failed (the reason is reported to the page). Yields to the page at every wait.
EMSCRIPTEN_KEEPALIVE int tk_web_show(const char* dir) {
    // Emscripten starts with a umask of 0777, which would leave a new file_id.diz without
    // any rights, unreadable to the page that offers it; 022 is what a shell gives.
    ::umask(022);
    try {
        tk::WebPlatform platform;
        try {
            return tk::run_show(platform, dir);
        } catch (const tk::ProgramExit& exit) {
            return exit.code;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tuikekone: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tuikekone: unexpected failure\n");
    }
    return -1;
}

}  // extern "C"
