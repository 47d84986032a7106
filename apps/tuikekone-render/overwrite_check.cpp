/*
 * Collects the outputs that would replace an existing regular file and refuses them unless --force
 * was given or the user answers yes at a terminal.
 */
#include "overwrite_check.hpp"

#include <unistd.h>

#include <cstdio>

#include "output_target.hpp"
#include "render_error.hpp"

namespace tk::render {

namespace {

// mode is set only for an existing regular file; a new name is also replace but has no mode.
bool replaces_a_file(const std::filesystem::path& path) {
    const OutputTarget target = resolve_output(path);
    return target.kind == OutputTarget::Kind::replace && target.mode.has_value();
}

bool user_agrees(const std::filesystem::path& path) {
    std::fprintf(stderr, "tuikekone-render: replace %s? [y/N] ", path.c_str());
    std::fflush(stderr);
    char answer[16] = {};
    // End of input counts as a refusal.
    if (std::fgets(answer, sizeof answer, stdin) == nullptr) return false;
    // Only the first character counts, so "yes" agrees and an empty line refuses.
    return answer[0] == 'y' || answer[0] == 'Y';
}

}  // namespace

std::vector<std::filesystem::path> existing_outputs(const RenderOptions& o) {
    std::vector<std::filesystem::path> found;
    for (const auto* path : {&o.video, &o.audio_wav}) {
        if (*path && replaces_a_file(**path)) found.push_back(**path);
    }
    if (o.timeline && replaces_a_file(*o.timeline)) found.emplace_back(*o.timeline);
    if (o.frames_dir) {
        // Only the first frame's name is checked for an earlier render.
        const std::filesystem::path first = *o.frames_dir / "000000.png";
        std::error_code ec;
        if (std::filesystem::is_regular_file(first, ec)) found.push_back(first);
    }
    return found;
}

void confirm_overwrite(const RenderOptions& o) {
    if (o.force) return;
    // Without both terminals nobody is asked, so the first existing output throws.
    const bool asking = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1;
    for (const std::filesystem::path& path : existing_outputs(o)) {
        if (!asking || !user_agrees(path)) {
            throw RenderError(path.string() + " exists; --force replaces it");
        }
    }
}

}  // namespace tk::render
