#pragma once
// Running whole shows in-process on the headless backend.

#include <string>
#include <vector>

#include "dos/files.hpp"
#include "platform/headless/headless_platform.hpp"
#include "show/observer.hpp"
#include "show/state.hpp"

namespace tk::test {

// Notes what the show does with each picture.
struct PictureLog : ShowObserver {
    struct Entry {
        std::string name;
        std::uint8_t kind = 0, param = 0;
        std::uint16_t start_position = 0;
        Ticks started = 0;  // show time when its first frame was begun
        std::uint32_t frames = 0;
        Ticks ended = 0;
    };
    std::vector<Entry> pictures;

    void picture_started(const ShowState& s, const FoundFile& f) override {
        pictures.push_back({f.name, static_cast<std::uint8_t>(s.effect.kind), s.effect.param,
                            s.start_position, s.platform.now(), 0, 0});
    }
    void frame_drawn(const ShowState&) override { ++pictures.back().frames; }
    void picture_ended(const ShowState& s) override { pictures.back().ended = s.platform.now(); }
};

// The names of the pictures of a directory in the order its listing gives them.
std::vector<std::string> pcx_names_in_listing_order(const std::filesystem::path& dir);

}  // namespace tk::test
