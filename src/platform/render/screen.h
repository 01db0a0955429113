#pragma once
// The screen the game draws to: size in pixels and the display mode. Headless
// runs use a fixed 1280 x 720 window.
#include <vector>

namespace lantern {

enum class FullScreenMode { ExclusiveFullScreen, FullScreenWindow, MaximizedWindow, Windowed };

struct Resolution {
  int width = 0, height = 0, refresh_rate = 60;
  bool operator==(const Resolution&) const = default;
};

class Screen {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  float aspect() const { return height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f; }
  FullScreenMode mode() const { return mode_; }
  bool full_screen() const { return mode_ != FullScreenMode::Windowed; }
  void set_resolution(int w, int h, FullScreenMode m) {
    if (w > 0 && h > 0) {
      width_ = w;
      height_ = h;
    }
    mode_ = m;
  }
  const std::vector<Resolution>& resolutions() const { return resolutions_; }
  void set_resolutions(std::vector<Resolution> r) { resolutions_ = std::move(r); }

  // The process-wide screen.
  static Screen& main();

 private:
  int width_ = 1280, height_ = 720;
  FullScreenMode mode_ = FullScreenMode::Windowed;
  std::vector<Resolution> resolutions_{{1280, 720, 60}, {1920, 1080, 60}};
};

}  // namespace lantern
