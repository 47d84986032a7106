#include "render/render_binary.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "pcx_writer.hpp"

namespace tk::test {

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& path_env) {
    TempDir io;
    const std::string out_path = (io / "out").string();
    const std::string err_path = (io / "err").string();
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (!path_env.empty()) ::setenv("PATH", path_env.c_str(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

#ifdef TK_RENDER_BINARY
ProgramRun run_render(const std::vector<std::string>& args, const std::string& path_env) {
    return run_program(TK_RENDER_BINARY, args, path_env);
}
#endif

std::vector<std::uint8_t> fixture_pixels(std::uint8_t seed) {
    std::vector<std::uint8_t> pixels(64000);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::size_t x = i % 320, y = i / 320;
        pixels[i] = static_cast<std::uint8_t>(x * 3 + y * 5 + (x * y) / 64 + seed);
    }
    return pixels;
}

std::vector<std::uint8_t> fixture_colours(std::uint8_t seed) {
    std::vector<std::uint8_t> colours(768);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = static_cast<std::uint8_t>(i * 37 + seed * 11);
    }
    return colours;
}

std::vector<std::uint8_t> fixture_pcx(std::uint8_t seed) {
    tools::Picture p;
    p.pixels = fixture_pixels(seed);
    const auto colours = fixture_colours(seed);
    std::copy(colours.begin(), colours.end(), p.colours.begin());
    return tools::encode_pcx(p);
}

nlohmann::json read_json(const std::filesystem::path& path) {
    return nlohmann::json::parse(read_file(path));
}

std::string directory_snapshot(const std::filesystem::path& dir) {
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        std::ostringstream s;
        s << entry.path().lexically_relative(dir).string() << ' ';
        if (entry.is_regular_file()) {
            s << entry.file_size() << ' ' << entry.last_write_time().time_since_epoch().count()
              << ' ' << std::hash<std::string>{}(read_file(entry.path()));
        }
        lines.push_back(s.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

}  // namespace tk::test
