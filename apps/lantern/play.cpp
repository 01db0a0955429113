// lantern play: runs the game on a content tree.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "contracts/shell.h"
#include "host/game_host.h"
#include "platform/sdl/sdl_window.h"
#include "platform/services/http.h"
#include "platform/store/files.h"
#include "platform/store/log.h"

namespace lantern::cli {
namespace {

int fail_usage(const char* what, const std::string& value) {
  std::fprintf(stderr, "lantern play: %s, not '%s'\n", what, value.c_str());
  return 2;
}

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

// After a scripted run: where the game ended up, what the scene remembers and
// where the autosave is, so a walkthrough's outcome reads at a glance.
void print_summary(const RunSummary& s) {
  const std::string note = s.autosave_written        ? ""
                           : s.autosave_error.empty() ? " (not written)"
                                                      : " (not written: " + s.autosave_error + ")";
  std::printf("Summary: scene %s (id %d); remembered: %s; autosave: %s%s\n", s.scene.c_str(), s.scene_id,
              s.remembered.empty() ? "nothing" : s.remembered.c_str(), s.autosave.c_str(), note.c_str());
}

int run_play(const Parsed& p) {
  if (!p.positional.empty()) {
    std::fprintf(stderr, "lantern play: unexpected argument '%s'\n", p.positional.front().c_str());
    return 2;
  }
  GameConfig config;
  RunLimits limits;
  if (p.has("seconds")) {
    limits.seconds = to_number(p.get("seconds"));
    if (!limits.seconds || *limits.seconds < 0) return fail_usage("--seconds needs a number of seconds", p.get("seconds"));
  }
  if (p.has("frames")) {
    limits.frames = to_integer(p.get("frames"));
    if (!limits.frames || *limits.frames < 0) return fail_usage("--frames needs a whole number", p.get("frames"));
  }
  if (p.has("fixed-step")) {
    auto v = to_number(p.get("fixed-step"));
    if (!v || *v <= 0 || *v > 1) return fail_usage("--fixed-step needs seconds in (0, 1]", p.get("fixed-step"));
    config.fixed_step = static_cast<float>(*v);
  }
  if (p.has("seed")) {
    auto v = to_integer(p.get("seed"));
    if (!v) return fail_usage("--seed needs a whole number", p.get("seed"));
    config.seed = static_cast<std::uint64_t>(*v);
  }

  if (p.has("script")) {
    std::string why;
    auto text = files::read_all(p.get("script"), &why);
    if (!text) {
      std::fprintf(stderr, "lantern play: %s\n", why.c_str());
      return 1;
    }
    config.script = InputScript::parse(*text, &why);
    if (!config.script) {
      std::fprintf(stderr, "lantern play: %s:%s\n", p.get("script").c_str(), why.c_str());
      return 1;
    }
  }

  if (p.has("screenshot")) {
    config.screenshot = p.get("screenshot");
    std::error_code ec;
    const auto folder = std::filesystem::absolute(config.screenshot, ec).parent_path();
    if (config.screenshot.empty() || !std::filesystem::is_directory(folder, ec))
      return fail_usage("--screenshot needs a file in an existing folder", config.screenshot);
  }

  if (p.has("backend")) {
    std::string why;
    if (!valid_base_url(p.get("backend"), &why)) return fail_usage(("--backend needs a web address: " + why).c_str(), p.get("backend"));
    config.services.backend_url = p.get("backend");
  }
  config.services.offline = p.has("offline");
  if (p.has("audio-trace")) {
    config.audio_trace = p.get("audio-trace");
    std::error_code ec;
    const auto folder = std::filesystem::absolute(config.audio_trace, ec).parent_path();
    if (config.audio_trace.empty() || !std::filesystem::is_directory(folder, ec))
      return fail_usage("--audio-trace needs a file in an existing folder", p.get("audio-trace"));
  }

  config.content = p.get("content", LANTERN_DEFAULT_CONTENT);
  config.first_scene = p.get("scene");
  if (p.has("data-dir")) config.data_folder = p.get("data-dir");
  config.player_log = true;
  config.version = LANTERN_VERSION;
  // A window where a display is named, else the null back-end.
  config.headless = p.has("headless") || !SdlWindow::display_named();
  config.open_window = &open_sdl_window;
  config.dev = p.has("dev");
  config.watch = p.has("watch");

  GameHost host(std::move(config));
  std::string why;
  if (!host.start(&why)) {
    std::fprintf(stderr, "lantern play: %s\n", why.c_str());
    return 1;
  }
  const RunOutcome result = host.run(limits);
  if (!result.error.empty()) std::fprintf(stderr, "lantern play: %s\n", result.error.c_str());
  host.stop();
  const RunSummary summary = host.summary();
  if (host.script()) print_summary(summary);
  // The game went on, but nothing it tried to keep was kept.
  if (!summary.autosave_error.empty())
    std::fprintf(stderr, "lantern play: no autosave could be written: %s\n", summary.autosave_error.c_str());
  return result.ok && summary.autosave_error.empty() ? 0 : 1;
}

const Command play_cmd{
    "play",
    "Runs the game on a content tree, from its first scene. Where a display is named (DISPLAY,\n"
    "WAYLAND_DISPLAY or SDL_VIDEODRIVER) it opens a window with a real clock, and sound where a\n"
    "sound device answers; without one, or with --headless, it runs headless: no window, no\n"
    "sound, a simulated clock, input from --script.",
    "lantern play [options]",
    {
        {"content", "DIR", "content tree to play (default: the bundled content/demo)"},
        {"scene", "NAME", "scene to start from: a catalogue key or scene file (default: the catalogue's firstScene)"},
        {"data-dir", "DIR", "where saves, settings and Player.log go (default $XDG_DATA_HOME/lantern)"},
        {"headless", "", "no window, no sound, simulated clock, even where a display is named"},
        {"script", "FILE", "scripted input (docs/script.md); the run ends when the script does"},
        {"seconds", "S", "stop after S seconds of game time (default: headless 10, a window until\n"
                         "                          it is closed; with a script, the script's end)"},
        {"frames", "N", "stop after N frames"},
        {"fixed-step", "S", "physics step length in seconds (default 0.02)"},
        {"seed", "N", "seed of the game's random numbers, for repeatable runs"},
        {"backend", "URL", "the game's back-end (lantern-backend serve prints its address); default:\n"
                           "                          the settings key network.backend, else the build's"},
        {"offline", "", "the device reports no network: no back-end calls"},
        {"screenshot", "FILE", "when the run stops, write its last frame to FILE as PNG (headless\n"
                               "                          runs draw it off screen)"},
        {"dev", "", "developer mode: logged warnings and errors show on screen (also where the\n"
                    "                          game's GameProgressManager has IsDev)"},
        {"watch", "", "reload the current scene when a scene, template or asset file changes; a\n"
                      "                          file that no longer loads keeps the old scene (shown\n"
                      "                          on screen and in the log); implies --dev"},
        {"audio-trace", "FILE", "write a JSON line to FILE for every clip that starts or stops (time,\n"
                                "                          object, clip, gain)"},
    },
    &run_play};
const bool registered = register_command(&play_cmd, 10);

}  // namespace
}  // namespace lantern::cli
