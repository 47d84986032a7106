#pragma once
// Running the built tuikekone-render, and the fixture demo directories its tests render.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/directory_snapshot.hpp"
#include "support/pictures.hpp"
#include "support/temp_dir.hpp"

namespace tk::test {

struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs the program with these arguments and nothing on standard input; `path_env` replaces
// PATH when not empty.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& path_env = "");
ProgramRun run_render(const std::vector<std::string>& args, const std::string& path_env = "");

nlohmann::json read_json(const std::filesystem::path& path);

}  // namespace tk::test
