#pragma once
// Puts a VGA texture (320x200 graphics or the 720x400 text raster) into the window's 4:3
// area in the chosen scaling mode, on the renderer:
//   sharp    enlarged by whole factors with nearest neighbour into a render target, then
//            copied to the area with the linear filter (by way of a second target of twice
//            the area's size where that shares the area out more evenly; see sharp_scale)
//   nearest  copied straight to the area with nearest neighbour
//   integer  the largest whole factor on each axis that fits the area, centred
// The rest of the window is black.

#include "platform/letterbox.hpp"
#include "platform/scale_mode.hpp"
#include "platform/sharp_scale.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace tk {

class WindowScaler {
  public:
    WindowScaler(SDL_Renderer* renderer, ScaleMode mode);
    ~WindowScaler();
    WindowScaler(const WindowScaler&) = delete;
    WindowScaler& operator=(const WindowScaler&) = delete;

    ScaleMode mode() const { return mode_; }
    // Clears the window and draws `texture`; the caller presents.
    void draw(SDL_Texture* texture, int source_width, int source_height);

  private:
    // A render target with the linear filter, kept while its size stays.
    struct Target {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    // The target at this size, or null when the renderer cannot make one (refused sizes are
    // not asked for again).
    SDL_Texture* target(Target& target, int width, int height);
    // Draws the sharp mode's steps; false when a target is missing.
    bool draw_sharp(SDL_Texture* texture, int source_width, int source_height,
                    const PixelRect& area);

    SDL_Renderer* renderer_;
    ScaleMode mode_;
    Target enlarged_, oversampled_;
    // The plans of the last source and area: working them out takes a while.
    int planned_for_[4] = {0, 0, 0, 0};
    SharpPlan across_, down_;
};

}  // namespace tk
