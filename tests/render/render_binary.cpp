/*
 * Starts the render, or any other program, as a child in the current directory with its standard
 * input closed. It waits for the child and returns its exit code and captured output.
 */
#include "render/render_binary.hpp"

#include <chrono>

#include "support/child_process.hpp"

namespace tk::test {

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& path_env) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    EnvironmentChanges env;
    // Only a non-empty path_env goes into the changes, so an empty one leaves PATH as the child
    // inherits it.
    if (!path_env.empty()) env["PATH"] = path_env;
    ChildProcess child(argv, std::filesystem::current_path(), env);
    child.close_input();
    // A guard against a hang; it measures nothing.
    const std::optional<int> code = child.wait(std::chrono::minutes(10));
    // An empty result from wait is reported as exit code -1.
    return {code.value_or(-1), child.out(), child.err()};
}

ProgramRun run_render(const std::vector<std::string>& args, const std::string& path_env) {
    return run_program(TK_RENDER_BINARY, args, path_env);
}

nlohmann::json read_json(const std::filesystem::path& path) {
    return nlohmann::json::parse(read_file(path));
}

}  // namespace tk::test
