/*
 * Turns sizes and display modes into text, and replaces a screen's list of supported sizes with a
 * filtered, sorted one.
 */
#include "platform/engine/screen.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/engine/world.h"

namespace lantern {

std::string to_string(const Resolution& r) { return fmt::format("{} x {} @ {}Hz", r.width, r.height, r.refresh_rate); }

const char* to_string(FullScreenMode m) {
  switch (m) {
    case FullScreenMode::ExclusiveFullScreen: return "ExclusiveFullScreen";
    case FullScreenMode::FullScreenWindow: return "FullScreenWindow";
    case FullScreenMode::MaximizedWindow: return "MaximizedWindow";
    case FullScreenMode::Windowed: return "Windowed";
  }
  return "?";
}

void Screen::set_resolutions(std::vector<Resolution> r) {
  std::erase_if(r, [](const Resolution& x) { return x.width <= 0 || x.height <= 0; });
  // Orders by pixel count, so 1280 x 720 (921,600) precedes 1920 x 1080 (2,073,600). The long long
  // product cannot overflow as int could, and equal counts, such as one size at two refresh rates,
  // keep their incoming order.
  std::stable_sort(r.begin(), r.end(), [](const Resolution& a, const Resolution& b) {
    return a.width * static_cast<long long>(a.height) < b.width * static_cast<long long>(b.height);
  });
  resolutions_ = std::move(r);
}

Screen& Screen::of(World& w) { return w.attachment<Screen>(); }

}  // namespace lantern
