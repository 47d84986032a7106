#pragma once

#include <stdexcept>
#include <string>

namespace tk::render {

// A failure of the render: the message is the one line the user sees.
struct RenderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The user asked the render to stop (Ctrl+C, SIGTERM).
struct Interrupted {};

// The system's own error text for errno.
std::string errno_text(int error);

}  // namespace tk::render
