/*
 * Draws a VGA texture into the window's letterboxed 4:3 area. In sharp mode, draw first renders a
 * whole-factor nearest-neighbour enlargement into a target texture, then copies that to the area
 * with the linear filter. The enlarged texture is kept for reuse while its size stays the same,
 * and is destroyed with the scaler.
 */
#include "platform/sdl/window_scaler.hpp"

#include <SDL.h>

#include "platform/letterbox.hpp"
#include "platform/sharp_scale.hpp"

namespace tk {

WindowScaler::WindowScaler(SDL_Renderer* renderer, ScaleMode mode)
    : renderer_(renderer), mode_(mode) {}

WindowScaler::~WindowScaler() {
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
}

SDL_Texture* WindowScaler::enlarged(int width, int height) {
    // The texture is reused while the size is unchanged. A new size destroys the old one first, so
    // a failure below leaves none.
    if (enlarged_ != nullptr && enlarged_width_ == width && enlarged_height_ == height) {
        return enlarged_;
    }
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    enlarged_ = nullptr;
    SDL_RendererInfo info{};
    // Gives up when the renderer cannot render to a texture or the size is over its limit; a
    // maximum of 0 counts as no limit.
    if (SDL_GetRendererInfo(renderer_, &info) != 0 ||
        (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0 ||
        (info.max_texture_width > 0 && width > info.max_texture_width) ||
        (info.max_texture_height > 0 && height > info.max_texture_height)) {
        return nullptr;
    }
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  width, height);
    if (enlarged_ == nullptr) return nullptr;
    SDL_SetTextureBlendMode(enlarged_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    enlarged_width_ = width;
    enlarged_height_ = height;
    return enlarged_;
}

void WindowScaler::draw(SDL_Texture* texture, int source_width, int source_height) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const PixelRect area = letterbox_4_3(w, h);
    SDL_Rect target{area.x, area.y, area.w, area.h};
    SDL_Texture* shown = texture;

    // Example: 320x200 in a 1280x960 area gives fx 4 and fy 4 (960/200 rounds down). Integer mode
    // draws 1280x800, 80 pixels down. Sharp mode, as 4*200 is not 960, takes the two-step path.
    const int fx = area.w / source_width;
    const int fy = area.h / source_height;
    const bool whole = fx * source_width == area.w && fy * source_height == area.h;
    // With a factor of 0 (area smaller than the source), integer mode falls through to the plain
    // letterboxed copy.
    if (mode_ == ScaleMode::integer && fx >= 1 && fy >= 1) {
        target = {area.x + (area.w - fx * source_width) / 2,
                  area.y + (area.h - fy * source_height) / 2, fx * source_width,
                  fy * source_height};
    } else if (mode_ == ScaleMode::sharp && !whole) {
        // Whole factors alone need no second step: nearest neighbour is exact then.
        const int kx = sharp_factor(source_width, area.w);
        const int ky = sharp_factor(source_height, area.h);
        if (SDL_Texture* big = enlarged(source_width * kx, source_height * ky)) {
            // If the target cannot be set, shown stays the source and the copy stays nearest
            // neighbour.
            if (SDL_SetRenderTarget(renderer_, big) == 0) {
                SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
                SDL_SetRenderTarget(renderer_, nullptr);
                shown = big;
            }
        }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &target);
}

}  // namespace tk
