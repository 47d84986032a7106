#pragma once
// Standard input, output and error for a program that was started with some of them closed.

namespace tk {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null (input for reading,
// output and error for writing), so that no file, socket or connection the program opens
// later takes a standard stream's number and gets its text. Call it first thing in main.
// False when /dev/null cannot be opened.
bool open_closed_standard_streams();

}  // namespace tk
