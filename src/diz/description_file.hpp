#pragma once

namespace tk {

struct ShowState;

// Keeps file_id.diz current: a missing or old one is replaced after the user has typed the
// demo's name. Returns with the display in mode 13h.
void check_description_file(ShowState& s);

}  // namespace tk
