#pragma once

#include "dos/console.hpp"
#include "dos/files.hpp"
#include "dos/io_status.hpp"
#include "platform/platform.hpp"

namespace tk {

// Keeps file_id.diz of the demo's directory current: a missing or old one is replaced after
// the user has typed the demo's name. Returns with the display in mode 13h.
void check_description_file(const Directory& dir, Platform& platform, Console& console,
                            IoStatus& io);
// Whether the check would leave the file as it is: it reads well and is no old version's.
bool description_file_is_current(const Directory& dir);

}  // namespace tk
