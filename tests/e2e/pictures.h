#pragma once
// PNG files read back as RGBA pixels, for tests that look at what was drawn.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <memory>

struct Picture {
  struct Free {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  std::unique_ptr<SDL_Surface, Free> surface;

  explicit Picture(const std::filesystem::path& file) {
    if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
      surface.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
      SDL_FreeSurface(loaded);
    }
  }
  explicit operator bool() const { return surface != nullptr; }
  int width() const { return surface->w; }
  int height() const { return surface->h; }
  // The pixel at (x, y) from the top-left, as stored (RGBA bytes).
  Uint32 raw(int x, int y) const {
    return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4);
  }
  SDL_Color at(int x, int y) const {
    const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};
