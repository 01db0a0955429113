// The `lantern-window` binary: `lantern` with the SDL window, sound and image
// back-end.
#include <memory>
#include <string>

#include "../lantern/window_backend.h"
#include "contracts/shell.h"
#include "platform/sdl/sdl_window.h"
#include "platform/store/log.h"

namespace lantern::cli {
namespace {

// The SDL window, as the host sees a window back-end. While a real window is
// open, links go to the system's browser; off screen the null shell logs them.
class SdlGameWindow : public GameWindow, public SystemShell {
 public:
  SdlGameWindow(World& world, std::unique_ptr<SdlWindow> w) : w_(std::move(w)) {
    if (w_->has_window()) shell_ = world.provide<SystemShell>(this);
  }
  bool has_window() const override { return w_->has_window(); }
  bool quit_requested() const override { return w_->quit_requested(); }
  bool save_screenshot(const std::string& file, std::string* why) override { return w_->save_screenshot(file, why); }
  void open_url(const std::string& url) override {
    std::string why;
    if (SdlWindow::open_url(url, &why)) log::info("Opened URL: {0}", url);
    else log::warning("Open URL: {0} failed: {1}", url, why);
  }
  bool try_open_url(const std::string& url, std::string* why) override {
    if (!SdlWindow::open_url(url, why)) return false;
    log::info("Opened URL: {0}", url);
    return true;
  }

 private:
  std::unique_ptr<SdlWindow> w_;
  ServiceToken shell_;
};

std::unique_ptr<GameWindow> open_sdl_window(World& w, bool off_screen, std::string* why) {
  auto window = off_screen ? SdlWindow::open_offscreen(w, why) : SdlWindow::open(w, why);
  if (!window) return nullptr;
  return std::make_unique<SdlGameWindow>(w, std::move(window));
}

}  // namespace

WindowOpener window_opener() { return &open_sdl_window; }

}  // namespace lantern::cli
