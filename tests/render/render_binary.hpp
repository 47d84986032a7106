#pragma once
// Running the built tuikekone-render, and the fixture demo directories its tests render.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tk::test {

struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs the program with these arguments; `path_env` replaces PATH when not empty.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& path_env = "");
#ifdef TK_RENDER_BINARY
ProgramRun run_render(const std::vector<std::string>& args, const std::string& path_env = "");
#endif

// A 320x200 PCX whose pixels and colours follow from `seed`.
std::vector<std::uint8_t> fixture_pcx(std::uint8_t seed);
std::vector<std::uint8_t> fixture_pixels(std::uint8_t seed);
std::vector<std::uint8_t> fixture_colours(std::uint8_t seed);  // 8-bit red, green, blue

nlohmann::json read_json(const std::filesystem::path& path);

// Every file of a directory with its size and modification time, to see that nothing changed.
std::string directory_snapshot(const std::filesystem::path& dir);

}  // namespace tk::test
