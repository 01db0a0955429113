// lantern play: runs the game.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "platform/engine/world.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern::cli {
namespace {

int run_play(const Parsed& p) {
  double seconds = 10;
  long long frames = -1;
  if (p.has("seconds")) {
    auto v = to_number(p.get("seconds"));
    if (!v || *v < 0) {
      std::fprintf(stderr, "lantern play: --seconds needs a number of seconds, not '%s'\n", p.get("seconds").c_str());
      return 2;
    }
    seconds = *v;
  }
  if (p.has("frames")) {
    auto v = to_integer(p.get("frames"));
    if (!v || *v < 0) {
      std::fprintf(stderr, "lantern play: --frames needs a whole number, not '%s'\n", p.get("frames").c_str());
      return 2;
    }
    frames = *v;
  }
  float fixed_step = 0.02f;
  if (p.has("fixed-step")) {
    auto v = to_number(p.get("fixed-step"));
    if (!v || *v <= 0 || *v > 1) {
      std::fprintf(stderr, "lantern play: --fixed-step needs seconds in (0, 1], not '%s'\n", p.get("fixed-step").c_str());
      return 2;
    }
    fixed_step = static_cast<float>(*v);
  }
  if (!p.positional.empty()) {
    std::fprintf(stderr, "lantern play: unexpected argument '%s'\n", p.positional.front().c_str());
    return 2;
  }

  files::set_data_folder(p.has("data-dir") ? std::filesystem::path(p.get("data-dir")) : files::default_data_folder());
  std::error_code ec;
  if (!std::filesystem::is_directory(files::data_folder(), ec)) {
    std::fprintf(stderr, "lantern play: cannot use data folder %s\n", files::data_folder().c_str());
    return 1;
  }
  log::open_file(files::data_folder());
  Settings::reset_global(files::data_folder() / "settings.json");

  World world;  // simulated clock: the null back-end
  world.time().set_fixed_delta_time(fixed_step);
  log::info("Lantern {0} (headless); data folder {1}", LANTERN_VERSION, files::data_folder().string());
  if (frames >= 0) world.run_frames(static_cast<int>(frames));
  else world.run_seconds(seconds);
  Settings::global().save();
  log::info("Stopped after {0} frames ({1:.2f} s of game time)", world.time().frame_count(), world.time().time());
  log::close_file();
  return 0;
}

static const Command play_cmd{
      "play",
      "Runs the game. Without a display it runs headless on the simulated clock.",
      "lantern play [options]",
      {
          {"headless", "", "no window, no sound, simulated clock (the only back-end so far)"},
          {"data-dir", "DIR", "where saves, settings and Player.log go (default $XDG_DATA_HOME/lantern)"},
          {"seconds", "S", "stop after S seconds of game time (default 10)"},
          {"frames", "N", "stop after N frames (overrides --seconds)"},
          {"fixed-step", "S", "physics step length in seconds (default 0.02)"},
      },
      &run_play};
static const bool registered = register_command(&play_cmd, 10);

}  // namespace

}  // namespace lantern::cli
