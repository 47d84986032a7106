#pragma once
// How the program ends from deep inside: the exit code is carried up to main as an
// exception, so that the objects owning the window, the sound and the terminal clean up
// on the way and a test can run any exit in-process.

namespace tk {

struct ProgramExit {
    int code;
};

}  // namespace tk
