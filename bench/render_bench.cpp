// How many seconds of show tuikekone-render renders per second of wall time, on the example
// demo: to the timeline only, to PNG frames, and to a 1440x1080 Matroska video.

#if defined(TK_RENDER_BINARY) && defined(TK_EXAMPLE_DIR)

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Temporary directory for one run's outputs, removed with its contents on destruction. If mkdtemp
// fails, path stays empty, and remove_all's error is swallowed through the error_code overload.
struct ScratchDir {
    ScratchDir() {
        std::string templ = (fs::temp_directory_path() / "tk-render-bench-XXXXXX").string();
        if (::mkdtemp(templ.data()) != nullptr) path = templ;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Forks and execs the render binary with args, with the binary's path put in front as argv[0]. It
// returns true only when the child exits normally with status 0. A failed execv ends the child
// with 127, which counts as failure.
bool run(std::vector<std::string> args) {
    args.insert(args.begin(), TK_RENDER_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The show's length as the timeline gives it.
double show_seconds(const fs::path& timeline) {
    std::ifstream in(timeline);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Takes the last "end_s" key at two-space indent after a newline. stod reads the number and
    // stops at the following comma or newline. A missing key gives 0.
    const std::string key = "\n  \"end_s\": ";
    const std::size_t at = text.rfind(key);
    return at == std::string::npos ? 0.0 : std::stod(text.substr(at + key.size()));
}

void render(benchmark::State& state, std::vector<std::string> outputs) {
    double show = 0, wall = 0;
    for (auto _ : state) {
        ScratchDir scratch;
        std::vector<std::string> args = {"--no-progress", "--hold", "0", "--timeline",
                                         (scratch.path / "t.json").string()};
        for (std::string o : outputs) {
            // An output starting with @ names a path inside the scratch directory, e.g. "@frames"
            // becomes <scratch>/frames.
            if (o.starts_with("@")) o = (scratch.path / o.substr(1)).string();
            args.push_back(o);
        }
        args.push_back(TK_EXAMPLE_DIR);
        // Only the child's run is timed; creating and removing the scratch directory falls outside
        // it.
        const auto start = std::chrono::steady_clock::now();
        if (!run(args)) {
            state.SkipWithError("tuikekone-render failed");
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        wall += std::chrono::duration<double>(end - start).count();
        show += show_seconds(scratch.path / "t.json");
    }
    // Total show seconds over total wall seconds across all iterations, e.g. 60 s of show rendered
    // in 15 s of wall time gives 4.
    state.counters["show_s_per_wall_s"] = wall > 0 ? show / wall : 0.0;
}

void BM_RenderTimelineOnly(benchmark::State& state) {
    render(state, {});
}
void BM_RenderPngFrames1440x1080(benchmark::State& state) {
    render(state, {"--frames", "@frames"});
}
void BM_RenderMkv1440x1080(benchmark::State& state) {
    render(state, {"--video", "@show.mkv"});
}

BENCHMARK(BM_RenderTimelineOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderPngFrames1440x1080)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_RenderMkv1440x1080)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

#endif
