#pragma once
// The window back-end on SDL2, beside the null one: a window showing the main
// camera's view and the UI, mouse, touch and keyboard into the world's Input,
// sound through SDL_mixer, the screen's size and full-screen mode, the
// cursor, and a real clock paced to the target frame rate. Without a window
// it can still draw off screen, for screenshots of headless runs.
#include <memory>
#include <string>

#include "platform/engine/world.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Cursor;

namespace lantern {

class SdlRenderer;
class SdlInputFeed;

class SdlWindow : public WorldSystem {
 public:
  // A display to open a window on is named: DISPLAY, WAYLAND_DISPLAY, or an
  // SDL video driver chosen by SDL_VIDEODRIVER.
  static bool display_named();
  // A window of the screen's size on the display, hooked into the world
  // (first among its systems, so its input is seen the same frame), with
  // sound when a sound device answers; null with the reason when SDL video
  // cannot start.
  static std::unique_ptr<SdlWindow> open(World& w, std::string* why);
  // No window, no sound, the world's clock left alone: frames are drawn
  // into a picture only.
  static std::unique_ptr<SdlWindow> open_offscreen(World& w, std::string* why);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool has_window() const { return window_ != nullptr; }
  // The window was closed (or the system asked the game to quit).
  bool quit_requested() const { return quit_; }
  // The last frame drawn, as a PNG of the screen's size.
  bool save_screenshot(const std::string& path, std::string* why);
  SdlRenderer& renderer() { return *renderer_; }
  // Hands a link to the system's browser or store; false with the reason
  // when the system has nothing to open it with.
  static bool open_url(const std::string& url, std::string* why);

  void frame_begin(World& w) override;
  void frame_end(World& w) override;

 private:
  explicit SdlWindow(World& w);
  void read_display();
  void apply_screen();
  void sync_sizes();
  void apply_cursor();
  bool tap_open_list(int button, bool down, float window_x, float window_y);

  World* world_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  SDL_Surface* offscreen_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<SdlInputFeed> input_;
  bool video_ = false;  // this back-end started SDL's video
  bool sound_ = false;
  bool quit_ = false;
  unsigned screen_version_ = 0;
  unsigned cursor_version_ = ~0u;
  int pressed_entry_ = -1;
};

}  // namespace lantern
