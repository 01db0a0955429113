/*
 * Runs a world inside an SDL2 window, or draws it into a picture with no window at all. Each
 * frame_begin brings the window and cursor in line with what the game asked for, then drains SDL's
 * event queue into the world's Input; each frame_end collects the frame and hands it to the
 * renderer. Version numbers on the screen and the cursor tell when there is something to apply.
 * Both factories return null with a reason on failure, and the destructor then releases whatever
 * part of the setup was reached.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/render/cursor.h"
#include "platform/render/sprite.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/store/log.h"
#include "platform/ui/input.h"
#include "platform/ui/selectable.h"

namespace lantern {

namespace {
// A variable set to an empty string counts as not set.
bool named(const char* var) {
  const char* v = std::getenv(var);
  return v && *v;
}

// An entry of an open drop-down list under the screen point.
struct ListHit {
  Dropdown* dropdown = nullptr;
  int index = -1;
};
// The search does not stop at a hit, so where open lists overlap the last entry found wins. A null
// dropdown with index -1 means that nothing was hit.
ListHit list_at(World& w, Vec2 screen) {
  ListHit hit;
  for (Dropdown* d : w.find_objects_of_type<Dropdown>()) {
    auto* rt = d->game_object()->get_component<RectTransform>();
    if (!d->is_expanded() || !rt) continue;
    // A flipped object has a negative y scale; only its size matters for the entry rectangles.
    const float scale = std::fabs(d->game_object()->lossy_scale().y);
    for (int i = 0; i < static_cast<int>(d->options().size()); ++i)
      if (dropdown_entry_rect(rt->screen_rect(), scale, i).contains(screen)) hit = {d, i};
  }
  return hit;
}
}  // namespace

bool SdlWindow::display_named() { return named("DISPLAY") || named("WAYLAND_DISPLAY") || named("SDL_VIDEODRIVER"); }

SdlWindow::SdlWindow(World& w) : world_(&w), input_(std::make_unique<SdlInputFeed>()) {}

std::unique_ptr<SdlWindow> SdlWindow::open(World& w, std::string* why) {
  // Touch and mouse stay apart: each is fed as what it is.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // By default SDL asks an X11 window manager to bypass its compositor for the window; "0" leaves
  // compositing on.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  // The constructor is private, which rules out make_unique. From here on an early return leaves
  // the clean-up to the destructor, and video_ tells it to shut the subsystems down again.
  std::unique_ptr<SdlWindow> out(new SdlWindow(w));
  out->video_ = true;
  Screen& screen = Screen::of(w);
  out->window_ = SDL_CreateWindow("Lantern", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen.width(),
                                  screen.height(), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!out->window_) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  out->sdl_renderer_ = SDL_CreateRenderer(out->window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!out->sdl_renderer_)  // no accelerated drawing: the software renderer does it all
    out->sdl_renderer_ = SDL_CreateRenderer(out->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!out->sdl_renderer_) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  out->renderer_ = std::make_unique<SdlRenderer>(out->sdl_renderer_);
  out->read_display();
  // One less than the current version can never equal it, so the early return in apply_screen is
  // not taken: version 5 is stored as 4.
  out->screen_version_ = screen.version() - 1;  // apply the mode asked for so far
  out->apply_screen();

  std::string no_sound;
  // Sound is optional: a failure is only logged, and sound_ stays false so that the destructor
  // leaves the audio output alone.
  if (auto sound = SdlAudioOutput::open(&no_sound)) {
    AudioSystem::of(w).set_output(std::move(sound));
    out->sound_ = true;
  } else {
    log::warning("No sound: {0}", no_sound);
  }
  w.set_clock(std::make_unique<RealClock>());
  Input::of(w);  // present before this system is put first
  // The world gets a bare pointer while the caller owns the object. The destructor reaches back
  // into the world, so the world must outlive the window.
  w.add_system_first(out.get());
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(out->sdl_renderer_, &info);
  log::info("Window {0} on {1} ({2} drawing)", to_string(screen.current_resolution()), SDL_GetCurrentVideoDriver(),
            info.name ? info.name : "?");
  return out;
}

// window_ stays null here, which makes frame_begin return at once and frame_end skip presenting.
std::unique_ptr<SdlWindow> SdlWindow::open_offscreen(World& w, std::string* why) {
  std::unique_ptr<SdlWindow> out(new SdlWindow(w));
  // The software renderer draws into a surface; the frames themselves go into
  // pictures of the screen's size, so the surface can stay small.
  out->offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  // A failed surface takes the same exit as a failed renderer, with SDL_GetError still holding the
  // reason.
  out->sdl_renderer_ = out->offscreen_ ? SDL_CreateSoftwareRenderer(out->offscreen_) : nullptr;
  if (!out->sdl_renderer_) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  out->renderer_ = std::make_unique<SdlRenderer>(out->sdl_renderer_);
  w.add_system(out.get());
  return out;
}

// The order matters: the world lets go first, then the drawing objects go before the SDL renderer
// they use, the renderer before its surface or window, and SDL's video last. Each step is guarded
// because open() may have stopped halfway.
SdlWindow::~SdlWindow() {
  world_->remove_system(this);
  if (sound_) AudioSystem::of(*world_).set_output(std::make_unique<NullAudioOutput>());
  renderer_.reset();
  if (cursor_) SDL_FreeCursor(cursor_);
  if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
  if (offscreen_) SDL_FreeSurface(offscreen_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::read_display() {
  Screen& screen = Screen::of(*world_);
  // SDL returns a negative index on failure; the first display is used then.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  std::vector<Resolution> modes;
  for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
    SDL_DisplayMode m;
    // SDL reports a rate of 0 when it does not know it; 60 stands in.
    if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back({m.w, m.h, m.refresh_rate > 0 ? m.refresh_rate : 60});
  }
  // With no modes reported, or an error count below zero, the screen keeps the list it had.
  if (!modes.empty()) screen.set_resolutions(std::move(modes));
  SDL_DisplayMode now;
  if (SDL_GetCurrentDisplayMode(display, &now) == 0 && now.refresh_rate > 0) screen.set_refresh_rate(now.refresh_rate);
  float ddpi = 0;
  if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0) screen.set_dpi(ddpi);
}

// The game asked for a size or mode: the window follows, then the screen
// reports what the window really got.
void SdlWindow::apply_screen() {
  Screen& screen = Screen::of(*world_);
  // sync_sizes stores the version at the end, so each request is applied once.
  if (!window_ || screen.version() == screen_version_) return;
  const int w = screen.width(), h = screen.height();
  switch (screen.mode()) {
    case FullScreenMode::ExclusiveFullScreen: {
      SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, w, h, screen.refresh_rate(), nullptr}, got;
      // SDL looks for the nearest mode at least as large as the wanted one. When there is none,
      // the window's mode is left as it was and full screen is still tried.
      if (SDL_GetClosestDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &want, &got))
        SDL_SetWindowDisplayMode(window_, &got);
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
        log::warning("Full screen is not available: {0}", SDL_GetError());
      break;
    }
    // This mode keeps the desktop's resolution, so w and h are not used; sync_sizes reports the
    // size that results.
    case FullScreenMode::FullScreenWindow:
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        log::warning("Full screen is not available: {0}", SDL_GetError());
      break;
    case FullScreenMode::MaximizedWindow:
      SDL_SetWindowFullscreen(window_, 0);
      SDL_MaximizeWindow(window_);
      break;
    // Full screen and maximising are ended before the size is set, so that it lands on an ordinary
    // window.
    case FullScreenMode::Windowed:
      SDL_SetWindowFullscreen(window_, 0);
      SDL_RestoreWindow(window_);
      SDL_SetWindowSize(window_, w, h);
      break;
  }
  sync_sizes();
}

// The screen is the window's drawable size (pixels, not points).
void SdlWindow::sync_sizes() {
  Screen& screen = Screen::of(*world_);
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdl_renderer_, &pw, &ph);
  // On a high-DPI display an 800x600 window may have 1600x1200 pixels; the screen then becomes
  // 1600x1200. A size of zero is ignored.
  if (pw > 0 && ph > 0 && (pw != screen.width() || ph != screen.height())) screen.set_resolution(pw, ph, screen.mode());
  // Read after set_resolution, so that this correction is not taken for a new request by the game
  // on the next frame.
  screen_version_ = screen.version();
  input_->set_sizes(ww, wh, screen.width(), screen.height());
}

void SdlWindow::apply_cursor() {
  Cursor& c = Cursor::of(*world_);
  if (!window_ || c.version() == cursor_version_) return;
  // Stored before the picture is loaded, so a picture that fails is logged once and not tried
  // again every frame.
  cursor_version_ = c.version();
  SDL_Cursor* made = nullptr;
  if (c.texture()) {
    const std::string path = c.texture()->picture_path();
    if (SDL_Surface* s = IMG_Load(path.c_str())) {
      const Vec2 hot = c.hot_spot();
      made = SDL_CreateColorCursor(s, static_cast<int>(hot.x), static_cast<int>(hot.y));
      SDL_FreeSurface(s);
    }
    if (!made) log::warning("Cursor picture {0} could not be used: {1}", path, SDL_GetError());
  }
  // The new cursor is in place before the old one is freed. If none could be made, SDL's default
  // is shown and cursor_ becomes null.
  SDL_SetCursor(made ? made : SDL_GetDefaultCursor());
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = made;
}

// A press on an entry of an open drop-down list chooses it: the list is this
// back-end's drawing, so the choice is made here and the world sees no press.
bool SdlWindow::tap_open_list(int button, bool down, float window_x, float window_y) {
  if (button != 0) return false;
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  const Screen& s = Screen::of(*world_);
  // Window units are scaled to screen pixels first: x = 100 in an 800 wide window on a 1600 wide
  // screen becomes 200. The lower bound of 1 keeps a zero size from dividing.
  const Vec2 at = window_to_screen({window_x * static_cast<float>(s.width()) / static_cast<float>(std::max(1, ww)),
                                    window_y * static_cast<float>(s.height()) / static_cast<float>(std::max(1, wh))},
                                   static_cast<float>(s.height()));
  const ListHit hit = list_at(*world_, at);
  if (down) {
    pressed_entry_ = hit.dropdown ? hit.index : -1;
    return hit.dropdown != nullptr;
  }
  // The release belonging to a press taken by the list is taken too, wherever it lands, so Input
  // does not get a release without its press. Pressing entry 2 and releasing on entry 3 chooses
  // nothing.
  const int pressed = pressed_entry_;
  pressed_entry_ = -1;
  if (pressed < 0) return false;
  if (hit.dropdown && hit.index == pressed) {
    hit.dropdown->set_value(hit.index);
    hit.dropdown->hide();
  }
  return true;
}

void SdlWindow::frame_begin(World& w) {
  if (!window_) return;
  // Sizes are settled before the events are read, because mouse positions are scaled by them.
  apply_screen();
  apply_cursor();
  SDL_ShowCursor(Cursor::of(w).visible() ? SDL_ENABLE : SDL_DISABLE);
  Input& in = Input::of(w);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT:
        // SDL sends this event for resizes by the user and by the program alike.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) sync_sizes();
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events that SDL derives from touch skip the list check. A press or release the
        // list takes leaves the switch before it is fed to Input.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
            tap_open_list(0, e.type == SDL_MOUSEBUTTONDOWN, static_cast<float>(e.button.x), static_cast<float>(e.button.y)))
          break;
        input_->feed(e, in);
        break;
      default: input_->feed(e, in); break;
    }
  }
}

void SdlWindow::frame_end(World& w) {
  const Screen& s = Screen::of(w);
  renderer_->draw(collect_frame(w, s.width(), s.height(), renderer_->picture_sizes()));
  if (window_) renderer_->present();
}

bool SdlWindow::open_url(const std::string& url, std::string* why) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  if (why) *why = SDL_GetError();
  return false;
}

bool SdlWindow::save_screenshot(const std::string& path, std::string* why) { return renderer_->save_png(path, why); }

}  // namespace lantern
