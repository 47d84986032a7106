#pragma once
// What the show tells an onlooker (the video export's timeline) as it runs. The show works
// the same with or without one.

namespace tk {

struct ShowState;
struct FoundFile;

class ShowObserver {
  public:
    virtual ~ShowObserver() = default;
    // The picture is loaded, its colours written and its effect chosen; its first frame
    // comes next.
    virtual void picture_started(const ShowState&, const FoundFile&) {}
    // One frame of the current picture is on the screen (after its Esc test).
    virtual void frame_drawn(const ShowState&) {}
    // The song position moved on: the current picture has ended.
    virtual void picture_ended(const ShowState&) {}
};

}  // namespace tk
