#include "platform/sdl/window_scaler.hpp"

#include <SDL.h>

#include <algorithm>
#include <iterator>

namespace tk {

WindowScaler::WindowScaler(SDL_Renderer* renderer, ScaleMode mode)
    : renderer_(renderer), mode_(mode) {}

WindowScaler::~WindowScaler() {
    for (Target* t : {&enlarged_, &oversampled_}) {
        if (t->texture != nullptr) SDL_DestroyTexture(t->texture);
    }
}

SDL_Texture* WindowScaler::target(Target& t, int width, int height) {
    if (t.width == width && t.height == height) return t.texture;
    if (t.texture != nullptr) SDL_DestroyTexture(t.texture);
    t = {nullptr, width, height};
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 ||
        (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0 ||
        (info.max_texture_width > 0 && width > info.max_texture_width) ||
        (info.max_texture_height > 0 && height > info.max_texture_height)) {
        return nullptr;
    }
    t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  width, height);
    if (t.texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    return t.texture;
}

bool WindowScaler::draw_sharp(SDL_Texture* texture, int source_width, int source_height,
                              const PixelRect& area) {
    const int key[4] = {source_width, source_height, area.w, area.h};
    if (!std::equal(std::begin(key), std::end(key), std::begin(planned_for_))) {
        across_ = sharp_plan(source_width, area.w);
        down_ = sharp_plan(source_height, area.h);
        std::copy(std::begin(key), std::end(key), std::begin(planned_for_));
    }
    SDL_Texture* enlarged =
        target(enlarged_, source_width * across_.factor, source_height * down_.factor);
    if (enlarged == nullptr) return false;
    SDL_Texture* oversampled = nullptr;
    if (across_.oversample > 1 || down_.oversample > 1) {
        oversampled = target(oversampled_, area.w * across_.oversample, area.h * down_.oversample);
        if (oversampled == nullptr) return false;
    }
    bool drawn = SDL_SetRenderTarget(renderer_, enlarged) == 0 &&
                 SDL_RenderCopy(renderer_, texture, nullptr, nullptr) == 0;
    if (drawn && oversampled != nullptr) {
        drawn = SDL_SetRenderTarget(renderer_, oversampled) == 0 &&
                SDL_RenderCopy(renderer_, enlarged, nullptr, nullptr) == 0;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    if (!drawn) return false;
    const SDL_Rect rect{area.x, area.y, area.w, area.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, oversampled != nullptr ? oversampled : enlarged, nullptr, &rect);
    return true;
}

void WindowScaler::draw(SDL_Texture* texture, int source_width, int source_height) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const PixelRect area = letterbox_4_3(w, h);
    const int fx = area.w / source_width;
    const int fy = area.h / source_height;
    // Whole factors need no linear step: nearest neighbour is exact then.
    const bool whole = fx * source_width == area.w && fy * source_height == area.h;
    if (mode_ == ScaleMode::sharp && !whole && area.w > 0 && area.h > 0 &&
        draw_sharp(texture, source_width, source_height, area)) {
        return;
    }
    SDL_Rect rect{area.x, area.y, area.w, area.h};
    if (mode_ == ScaleMode::integer && fx >= 1 && fy >= 1) {
        rect = {area.x + (area.w - fx * source_width) / 2,
                area.y + (area.h - fy * source_height) / 2, fx * source_width, fy * source_height};
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture, nullptr, &rect);
}

}  // namespace tk
