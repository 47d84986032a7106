#pragma once
// Where an output path leads, worked out before anything is written: a regular file or a
// new name is written beside its final name and renamed onto it; a symbolic link is
// followed, so that its target is what gets replaced; a FIFO, a device or one of this
// program's own descriptors (-, /dev/stdout, /dev/fd/N) is written where it is, never
// renamed over or removed.

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace tk::render {

struct OutputTarget {
    enum class Kind {
        replace,     // a regular file or a new name
        stream,      // a FIFO, a device or a socket, opened by name
        descriptor,  // a descriptor this program holds
    };
    Kind kind = Kind::replace;
    // replace: the name the finished file takes, links followed; stream: the node.
    std::filesystem::path path;
    // replace: the permissions of the regular file it replaces.
    std::optional<mode_t> mode;
    bool fifo = false;
    int descriptor = -1;
};

// Throws RenderError naming `given` when the path cannot be an output (a directory, a
// loop of links, ...). "-" is standard output.
OutputTarget resolve_output(const std::filesystem::path& given);

}  // namespace tk::render
