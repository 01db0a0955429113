// lantern play: runs the game on a content tree.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "platform/content/content.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "platform/ui/camera.h"
#include "platform/ui/input.h"
#include "platform/ui/input_script.h"

namespace lantern::cli {
namespace {

int fail_usage(const char* what, const std::string& value) {
  std::fprintf(stderr, "lantern play: %s, not '%s'\n", what, value.c_str());
  return 2;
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

  const std::string content_dir = p.get("content", LANTERN_DEFAULT_CONTENT);
  std::string why;
  World world;  // simulated clock: the null back-end
  auto content = Content::open(content_dir, &why);
  if (!content) {
    std::fprintf(stderr, "lantern play: %s\n", why.c_str());
    return 1;
  }
  const std::string first = p.has("scene") ? p.get("scene") : content->first_scene();
  if (p.has("scene") && !content->scene_file(first)) {
    std::fprintf(stderr, "lantern play: no scene '%s' in %s/catalog.json\n", first.c_str(), content_dir.c_str());
    return 1;
  }
  if (first.empty()) {
    std::fprintf(stderr, "lantern play: %s/catalog.json names no firstScene\n", content_dir.c_str());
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

  log::info("Lantern {0} (headless); content {1}; data folder {2}", LANTERN_VERSION, content->root().string(),
            files::data_folder().string());
  if (!content->load_scene(first)) {
    std::fprintf(stderr, "lantern play: the first scene '%s' could not be loaded\n", first.c_str());
    log::close_file();
    return 1;
  }

  // With a script and no limit, run until the script ends (at most ten minutes
  // of game time); without a script, ten seconds.
  const double limit = seconds ? *seconds : (player && !frames ? 600.0 : 10.0);
  int rc = 0;
  for (long long n = 0;; ++n) {
    if (frames && n >= *frames) break;
    if (!frames && world.time().time() + 1e-9 >= limit) {
      if (player && !player->done() && !seconds) {
        log::error("The script did not finish within {0} seconds of game time", limit);
        rc = 1;
      }
      break;
    }
    if (player && player->done()) break;
    world.step();
  }
  if (player && !player->failures().empty()) rc = 1;
  Settings::global().save();
  log::info("Stopped after {0} frames ({1:.2f} s of game time)", world.time().frame_count(), world.time().time());
  world.remove_system(player.get());
  Content::set_current(nullptr);
  log::close_file();
  return rc;
}

const Command play_cmd{
    "play",
    "Runs the game on a content tree, from its first scene. Without a display it runs headless:\n"
    "no window, no sound, a simulated clock, input from --script.",
    "lantern play [options]",
    {
        {"content", "DIR", "content tree to play (default: the bundled content/demo)"},
        {"data-dir", "DIR", "where saves, settings and Player.log go (default $XDG_DATA_HOME/lantern)"},
        {"headless", "", "no window, no sound, simulated clock (the only back-end so far)"},
        {"scene", "KEY", "start from this scene (catalogue key or scene file) instead of the first one"},
        {"script", "FILE", "scripted input (docs/script.md); the run ends when the script does"},
        {"seconds", "S", "stop after S seconds of game time (default 10, or the script's end)"},
        {"frames", "N", "stop after N frames"},
        {"fixed-step", "S", "physics step length in seconds (default 0.02)"},
        {"seed", "N", "seed of the game's random numbers, for repeatable runs"},
    },
    &run_play};
const bool registered = register_command(&play_cmd, 10);

}  // namespace
}  // namespace lantern::cli
