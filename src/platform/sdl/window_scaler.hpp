#pragma once
// Puts a VGA texture (320x200 graphics or the 720x400 text raster) into the window's 4:3
// area in the chosen scaling mode, on the renderer:
//   sharp    enlarged by whole factors with nearest neighbour into a texture of its own,
//            then copied to the area with the linear filter: inside a source pixel the
//            filter meets only its own colour, so only boundaries blend
//   nearest  copied straight to the area with nearest neighbour
//   integer  the largest whole factor on each axis that fits the area, centred
// The rest of the window is black.

#include "platform/scale_mode.hpp"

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
    // The texture of the sharp mode's first step at this size, or null when the renderer
    // cannot make one (the copy is then nearest neighbour).
    SDL_Texture* enlarged(int width, int height);

    SDL_Renderer* renderer_;
    ScaleMode mode_;
    SDL_Texture* enlarged_ = nullptr;
    int enlarged_width_ = 0;
    int enlarged_height_ = 0;
    bool enlarged_failed_ = false;
};

}  // namespace tk
