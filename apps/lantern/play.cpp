// lantern play: runs the game on a content tree.
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "window_backend.h"
#include "host/game_host.h"
#include "platform/services/http.h"
#include "platform/store/files.h"
#include "platform/store/log.h"

namespace lantern::cli {
namespace {

// Returns the usage exit status, so a check can report and leave in one statement. The text reads
// like "--seed needs a whole number, not 'abc'".
int fail_usage(const char* what, const std::string& value) {
  std::fprintf(stderr, "lantern play: %s, not '%s'\n", what, value.c_str());
  return 2;
}

// After a scripted run: where the game ended up, what the scene remembers and
// where the autosave is, so a walkthrough's outcome reads at a glance.
void print_summary(const RunSummary& s) {
  // Empty when the autosave was written; otherwise it gives the reason, if one is known.
  const std::string note = s.autosave_written        ? ""
                           : s.autosave_error.empty() ? " (not written)"
                                                      : " (not written: " + s.autosave_error + ")";
  std::printf("Summary: scene %s (id %d); remembered: %s; autosave: %s%s\n", s.scene.c_str(), s.scene_id,
              s.remembered.empty() ? "nothing" : s.remembered.c_str(), s.autosave.c_str(), note.c_str());
}

// Checks the options into config and limits first, then settles which binary can do the run, and
// only then builds the host. A mistake on the command line is therefore reported before any part
// of the game starts. Bad option values return 2; a script that cannot be read or parsed, and
// failures of the run, return 1.
int run_play(const Parsed& p) {
  if (!p.positional.empty()) {
    std::fprintf(stderr, "lantern play: unexpected argument '%s'\n", p.positional.front().c_str());
    return 2;
  }
  GameConfig config;
  RunLimits limits;
  if (p.has("seconds")) {
    // to_number gives an empty optional for text that is no number, so the check below must test
    // that before it reads the value. Zero is accepted.
    limits.seconds = to_number(p.get("seconds"));
    if (!limits.seconds || *limits.seconds < 0) return fail_usage("--seconds needs a number of seconds", p.get("seconds"));
  }
  if (p.has("frames")) {
    limits.frames = to_integer(p.get("frames"));
    if (!limits.frames || *limits.frames < 0) return fail_usage("--frames needs a whole number", p.get("frames"));
  }
  if (p.has("screen")) {
    const std::string v = p.get("screen");
    const auto x = v.find('x');
    // "1024x768" has its x at index 4 and splits into 1024 and 768. With no x both sides stay
    // empty, and "1024x768x2" fails because "768x2" is not a whole number.
    auto w = x == std::string::npos ? std::nullopt : to_integer(v.substr(0, x));
    auto h = x == std::string::npos ? std::nullopt : to_integer(v.substr(x + 1));
    // The range is tested on the long long values, so the casts to int below cannot lose anything.
    if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384)
      return fail_usage("--screen needs a size in pixels: --screen 1024x768", v);
    config.screen_width = static_cast<int>(*w);
    config.screen_height = static_cast<int>(*h);
  }
  if (p.has("fixed-step")) {
    auto v = to_number(p.get("fixed-step"));
    // Zero is refused since a step of no length would not move time forward; exactly 1 is allowed.
    if (!v || *v <= 0 || *v > 1) return fail_usage("--fixed-step needs seconds in (0, 1]", p.get("fixed-step"));
    config.fixed_step = static_cast<float>(*v);
  }
  if (p.has("seed")) {
    auto v = to_integer(p.get("seed"));
    if (!v) return fail_usage("--seed needs a whole number", p.get("seed"));
    // A negative seed is valid and wraps around: -1 becomes 18446744073709551615.
    config.seed = static_cast<std::uint64_t>(*v);
  }

  if (p.has("script")) {
    std::string why;
    // The script is read and parsed before the host exists, so a mistake in it ends the command at
    // once.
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
    // A bare name such as "shot.png" has an empty parent path, which is no directory; making the
    // path absolute first gives the current folder. The error code keeps the filesystem calls from
    // throwing.
    const auto folder = std::filesystem::absolute(config.screenshot, ec).parent_path();
    if (config.screenshot.empty() || !std::filesystem::is_directory(folder, ec))
      return fail_usage("--screenshot needs a file in an existing folder", config.screenshot);
  }

  if (p.has("backend")) {
    std::string why;
    // The joined message is a temporary that lives until the whole return expression is done, so
    // its c_str() stays valid inside fail_usage.
    if (!valid_base_url(p.get("backend"), &why)) return fail_usage(("--backend needs a web address: " + why).c_str(), p.get("backend"));
    config.services.backend_url = p.get("backend");
  }
  if (p.has("upload-server")) {
    std::string why;
    if (!valid_base_url(p.get("upload-server"), &why))
      return fail_usage(("--upload-server needs a web address: " + why).c_str(), p.get("upload-server"));
    config.services.upload_url = p.get("upload-server");
  }
  config.services.offline = p.has("offline");
  if (p.has("audio-trace")) {
    config.audio_trace = p.get("audio-trace");
    std::error_code ec;
    // Made absolute for the same reason as the screenshot path: a plain file name should mean the
    // current folder.
    const auto folder = std::filesystem::absolute(config.audio_trace, ec).parent_path();
    if (config.audio_trace.empty() || !std::filesystem::is_directory(folder, ec))
      return fail_usage("--audio-trace needs a file in an existing folder", p.get("audio-trace"));
  }

  if (p.has("remote-config")) {
    config.services.remote_config = p.get("remote-config");
    std::error_code ec;
    // The overload with an error code answers false for a path that cannot be examined, so this
    // too ends as a usage message.
    if (!std::filesystem::is_regular_file(config.services.remote_config, ec))
      return fail_usage("--remote-config needs an existing file", p.get("remote-config"));
  }

  config.content = p.get("content", LANTERN_DEFAULT_CONTENT);
  // Stays empty when --scene is not given.
  config.first_scene = p.get("scene");
  if (p.has("data-dir")) config.data_folder = p.get("data-dir");
  config.player_log = true;
  config.version = LANTERN_VERSION;
  // A window where a display is named, else the null back-end.
  config.dev = p.has("dev");
  config.watch = p.has("watch");
  // Either reason is enough: the option, or no display being named.
  config.headless = p.has("headless") || !display_named();
  config.open_window = window_opener();
  // A window back-end is needed for a run with a window and also for a screenshot, even a headless
  // one. So "--headless" alone stays in this binary, while "--headless --screenshot a.png" is
  // handed over.
  if (!config.open_window && (!config.headless || !config.screenshot.empty())) {
    // This binary has no window back-end: the run goes on in the one that has.
    std::string why;
    // Returns only on failure. Nothing of the game has been started yet, so the other binary can
    // begin the run from the same command line.
    hand_over_to_window(&why);
    std::fprintf(stderr, "lantern play: cannot start the window back-end: %s\n", why.c_str());
    return 1;
  }

  // config is moved from here on; anything needed from it later has to be asked of the host.
  GameHost host(std::move(config));
  std::string why;
  if (!host.start(&why)) {
    std::fprintf(stderr, "lantern play: %s\n", why.c_str());
    return 1;
  }
  const RunOutcome result = host.run(limits);
  // An error in the run is printed but does not return, so the host is still stopped and its
  // summary read.
  if (!result.error.empty()) std::fprintf(stderr, "lantern play: %s\n", result.error.c_str());
  host.stop();
  // Taken after stop(), so the summary and the exit status rest on the state the host was left in.
  const RunSummary summary = host.summary();
  if (host.script()) print_summary(summary);
  // The game went on, but nothing it tried to keep was kept.
  if (!summary.autosave_error.empty())
    std::fprintf(stderr, "lantern play: no autosave could be written: %s\n", summary.autosave_error.c_str());
  // Success needs both a good run and no autosave error: a run that ended well but could not save
  // returns 1.
  return result.ok && summary.autosave_error.empty() ? 0 : 1;
}

// The option names must match those run_play asks for, since parse refuses a name that is not in
// this list. An empty second field makes a flag that takes no value. The continuation lines in the
// help start with 26 spaces to meet the column where help_text begins its descriptions. The table
// keeps a pointer to this object, so it must live as long as the program.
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
        {"screen", "WxH", "screen (and window) size in pixels (default 1280x720)"},
        {"fixed-step", "S", "physics step length in seconds (default 0.02)"},
        {"seed", "N", "seed of the game's random numbers, for repeatable runs"},
        {"backend", "URL", "the game's back-end (lantern-backend serve prints its address); default:\n"
                           "                          the settings key network.backend, else the build's"},
        {"offline", "", "the device reports no network: no back-end calls"},
        {"upload-server", "URL", "where error reports upload the progress record and the log; default:\n"
                                 "                          the settings key network.upload, else the build's"},
        {"screenshot", "FILE", "when the run stops, write its last frame to FILE as PNG (headless\n"
                               "                          runs draw it off screen)"},
        {"dev", "", "developer mode: logged warnings and errors show on screen (also where the\n"
                    "                          game's GameProgressManager has IsDev)"},
        {"watch", "", "reload the current scene when a scene, template or asset file changes; a\n"
                      "                          file that no longer loads keeps the old scene (shown\n"
                      "                          on screen and in the log); implies --dev"},
        {"audio-trace", "FILE", "write a JSON line to FILE for every clip that starts or stops (time,\n"
                                "                          object, clip, gain)"},
        {"remote-config", "FILE", "read the remote settings from FILE, a document {\"values\": {...}}\n"
                                  "                          (docs/remote-config.md), instead of the back-end"},
    },
    &run_play};
// Order 10 lists play ahead of check with 20 and atlas with 40.
const bool registered = register_command(&play_cmd, 10);

}  // namespace
}  // namespace lantern::cli
