// lantern play: runs the game on a content tree.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "contracts/scene_switching.h"
#include "core/game_progress_manager.h"
#include "platform/content/content.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/services/application.h"
#include "platform/sdl/sdl_window.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "platform/ui/camera.h"
#include "platform/ui/input.h"
#include "platform/ui/input_script.h"
#include "saves/save_manager.h"

namespace lantern::cli {
namespace {

int fail_usage(const char* what, const std::string& value) {
  std::fprintf(stderr, "lantern play: %s, not '%s'\n", what, value.c_str());
  return 2;
}

// After a scripted run: where the game ended up, what the scene remembers and
// where the autosave is, so a walkthrough's outcome reads at a glance.
void print_summary(World& world) {
  const Scene* scene = world.active_scene();
  const int id = world.get<SceneSwitching>().current_scene_id().value_or(-1);
  std::string states;
  if (GameProgressManager* game = GameProgressManager::Manager()) {
    if (const auto& record = game->ProgressData(); record && record->ScenesProgress)
      for (const auto& s : *record->ScenesProgress)
        if (s && s->SceneIndex == id && s->ObjectStates)
          for (const auto& e : *s->ObjectStates)
            states += (states.empty() ? "" : ", ") + e.key + " = " + e.value.value_or("null");
  }
  const auto autosave = SaveManager::path_for("AutoSave");
  std::error_code ec;
  std::printf("Summary: scene %s (id %d); remembered: %s; autosave: %s%s\n", scene ? scene->name().c_str() : "none", id,
              states.empty() ? "nothing" : states.c_str(), autosave.c_str(),
              std::filesystem::exists(autosave, ec) ? "" : " (not written)");
}

int run_play(const Parsed& p) {
  if (!p.positional.empty()) {
    std::fprintf(stderr, "lantern play: unexpected argument '%s'\n", p.positional.front().c_str());
    return 2;
  }
  std::optional<double> seconds;
  std::optional<long long> frames;
  if (p.has("seconds")) {
    seconds = to_number(p.get("seconds"));
    if (!seconds || *seconds < 0) return fail_usage("--seconds needs a number of seconds", p.get("seconds"));
  }
  if (p.has("frames")) {
    frames = to_integer(p.get("frames"));
    if (!frames || *frames < 0) return fail_usage("--frames needs a whole number", p.get("frames"));
  }
  float fixed_step = 0.02f;
  if (p.has("fixed-step")) {
    auto v = to_number(p.get("fixed-step"));
    if (!v || *v <= 0 || *v > 1) return fail_usage("--fixed-step needs seconds in (0, 1]", p.get("fixed-step"));
    fixed_step = static_cast<float>(*v);
  }
  if (p.has("seed")) {
    auto v = to_integer(p.get("seed"));
    if (!v) return fail_usage("--seed needs a whole number", p.get("seed"));
    random::seed(static_cast<std::uint64_t>(*v));
  }

  std::optional<InputScript> script;
  if (p.has("script")) {
    std::string why;
    auto text = files::read_all(p.get("script"), &why);
    if (!text) {
      std::fprintf(stderr, "lantern play: %s\n", why.c_str());
      return 1;
    }
    script = InputScript::parse(*text, &why);
    if (!script) {
      std::fprintf(stderr, "lantern play: %s:%s\n", p.get("script").c_str(), why.c_str());
      return 1;
    }
  }

  const std::string screenshot = p.get("screenshot");
  if (p.has("screenshot")) {
    std::error_code ec;
    const auto folder = std::filesystem::absolute(screenshot, ec).parent_path();
    if (screenshot.empty() || !std::filesystem::is_directory(folder, ec))
      return fail_usage("--screenshot needs a file in an existing folder", screenshot);
  }

  const std::string content_dir = p.get("content", LANTERN_DEFAULT_CONTENT);
  std::string why;
  World world;  // simulated clock: the null back-end, unless a window opens
  auto content = Content::open(content_dir, &why);
  if (!content) {
    std::fprintf(stderr, "lantern play: %s\n", why.c_str());
    return 1;
  }
  const std::string first = p.get("scene", content->first_scene());
  if (first.empty()) {
    std::fprintf(stderr, "lantern play: %s/catalog.json names no firstScene\n", content_dir.c_str());
    return 1;
  }
  if (!content->scene_file(first)) {
    std::fprintf(stderr, "lantern play: %s has no scene '%s'\n", content_dir.c_str(), first.c_str());
    return 1;
  }

  files::set_data_folder(p.has("data-dir") ? std::filesystem::path(p.get("data-dir")) : files::default_data_folder());
  std::error_code ec;
  if (!std::filesystem::is_directory(files::data_folder(), ec)) {
    std::fprintf(stderr, "lantern play: cannot use data folder %s\n", files::data_folder().c_str());
    return 1;
  }
  log::open_file(files::data_folder());
  Settings::reset_global(files::data_folder() / "settings.json");

  application::reset_quit();
  world.time().set_fixed_delta_time(fixed_step);
  content->attach(world);
  Content::set_current(content.get());

  std::unique_ptr<ScriptPlayer> player;
  if (script) {
    // "tap NAME" aims at the named object's place on the main camera's screen.
    auto locate = [&world](const std::string& name) -> std::optional<Vec2> {
      GameObject* o = world.find(name);
      Camera* cam = Camera::main(world);
      if (!o || !cam) return std::nullopt;
      const Vec3 at = cam->world_to_screen_point(o->position());
      if (!Input::within_screen(at.xy())) return std::nullopt;
      return at.xy();
    };
    player = std::make_unique<ScriptPlayer>(std::move(*script), Input::of(world), locate);
    world.add_system_first(player.get());  // its events are read the same frame
  }

  // The back-end: a window where a display is named, else the null one (with
  // frames drawn off screen when a screenshot is wanted).
  std::unique_ptr<SdlWindow> window;
  if (!p.has("headless") && SdlWindow::display_named()) {
    window = SdlWindow::open(world, &why);
    if (!window) log::warning("No window ({0}); playing headless", why);
  }
  if (!window && p.has("screenshot")) {
    window = SdlWindow::open_offscreen(world, &why);
    if (!window) {
      std::fprintf(stderr, "lantern play: cannot draw for the screenshot: %s\n", why.c_str());
      log::close_file();
      return 1;
    }
  }
  const bool windowed = window && window->has_window();

  log::info("Lantern {0} ({1}); content {2}; data folder {3}", LANTERN_VERSION, windowed ? "window" : "headless",
            content->root().string(), files::data_folder().string());
  if (!windowed && !player) {
    // Nothing to see and no one to tap: point at the content's walkthrough.
    std::error_code exists_ec;
    const auto walkthrough = content->root() / "walkthrough.script";
    if (std::filesystem::exists(walkthrough, exists_ec))
      log::info("No display and no script: to play the demo through, run lantern play --script {0}",
                walkthrough.string());
  }
  if (!content->load_scene(first)) {
    std::fprintf(stderr, "lantern play: the first scene '%s' could not be loaded\n", first.c_str());
    log::close_file();
    return 1;
  }

  // With a script and no limit, run until the script ends (at most ten minutes
  // of game time); without a script, ten seconds headless, or until the
  // window is closed.
  const double limit = seconds ? *seconds : (player && !frames ? 600.0 : 10.0);
  const bool until_closed = windowed && !seconds && !frames && !player;
  int rc = 0;
  for (long long n = 0;; ++n) {
    if (frames && n >= *frames) break;
    if (window && window->quit_requested()) break;
    if (!frames && !until_closed && world.time().time() + 1e-9 >= limit) {
      if (player && !player->done() && !seconds) {
        log::error("The script did not finish within {0} seconds of game time", limit);
        rc = 1;
      }
      break;
    }
    if (player && player->done()) break;
    world.step();
    if (application::quit_requested()) break;  // the game's own exit
  }
  if (player && !player->failures().empty()) rc = 1;
  if (window && p.has("screenshot")) {
    if (window->save_screenshot(screenshot, &why)) {
      log::info("Screenshot {0}", screenshot);
    } else {
      std::fprintf(stderr, "lantern play: cannot write the screenshot %s: %s\n", screenshot.c_str(), why.c_str());
      rc = 1;
    }
  }
  world.report_application_quit();
  Settings::global().save();
  log::info("Stopped after {0} frames ({1:.2f} s of game time)", world.time().frame_count(), world.time().time());
  if (player) print_summary(world);
  world.remove_system(player.get());
  Content::set_current(nullptr);
  log::close_file();
  return rc;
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
        {"screenshot", "FILE", "when the run stops, write its last frame to FILE as PNG (headless\n"
                               "                          runs draw it off screen)"},
    },
    &run_play};
const bool registered = register_command(&play_cmd, 10);

}  // namespace
}  // namespace lantern::cli
