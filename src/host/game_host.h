#pragma once
// One game, from a plain configuration to its last frame: the world, its
// content, data folder, settings, log, scripted input and window. The command
// line, the in-process tests and the benchmarks all start games through it.
//
//   GameConfig config;
//   config.content = "content/demo";
//   config.data_folder = dir;
//   GameHost host(std::move(config));
//   if (!host.start(&why)) ...;
//   host.run({.seconds = 5});
//   host.stop();
//
// The host knows no window library: where a display is wanted the caller
// hands it a WindowOpener that makes the real window.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/world.h"
#include "platform/ui/input_script.h"

namespace lantern {

class AudioTrace;

class Content;
class ContentWatch;

// What the host needs of a window back-end (which hooks itself into the
// world's frame when it opens).
class GameWindow {
 public:
  virtual ~GameWindow() = default;
  // False for an off-screen back-end that only draws frames.
  virtual bool has_window() const = 0;
  // The player closed the window.
  virtual bool quit_requested() const = 0;
  virtual bool save_screenshot(const std::string& file, std::string* why) = 0;
};

// Opens a window on `w` (or, with off_screen, a back-end that draws without
// one); null with `why` set when it cannot.
using WindowOpener = std::function<std::unique_ptr<GameWindow>(World& w, bool off_screen, std::string* why)>;

// Addresses of the online services; empty means none (offline).
struct ServiceAddresses {
  std::string backend_url;
  bool offline = false;  // the device reports no network
  std::filesystem::path remote_config;  // a remote settings document to read instead of the back-end's
  std::string upload_url;               // the error reports' upload server
};

struct GameConfig {
  std::filesystem::path content;       // the content tree to play
  std::string first_scene;             // catalogue key or scene file; empty: the catalogue's firstScene
  std::filesystem::path data_folder;   // saves and settings; empty: files::default_data_folder()
  bool player_log = false;             // write Player.log into the data folder
  std::string version;                 // named in the log's first line
  bool headless = true;                // no window even where an opener is given
  WindowOpener open_window;            // null: always headless
  float fixed_step = 0.02f;            // physics step, seconds
  std::unique_ptr<Clock> clock;        // null: simulated (a window may set a real one)
  std::optional<std::uint64_t> seed;   // of the world's random numbers
  std::optional<InputScript> script;   // scripted input; the run ends when it does
  std::string screenshot;              // when the run stops, its last frame as PNG; empty: none
  std::filesystem::path audio_trace;   // a JSON line per clip start and stop; empty: none
  int screen_width = 0;                // the screen (and window) size; 0: the screen's own
  int screen_height = 0;
  ServiceAddresses services;
  bool dev = false;    // developer mode: the overlay of warnings and errors (also on where the game's IsDev is)
  bool watch = false;  // reload the current scene when a content file changes; implies the overlay
};

// Where a run stops: after so much game time, after so many frames, or (with
// neither) when the script ends (at most ten minutes of game time), when the
// window is closed, or after ten seconds headless. The game's own quit stops
// any run.
struct RunLimits {
  std::optional<double> seconds;
  std::optional<long long> frames;
};

struct RunOutcome {
  bool ok = true;     // false: the script failed or did not finish, or the screenshot was not written
  std::string error;  // for the user, when there is one
};

// Where a finished run ended up, for a walkthrough's report.
struct RunSummary {
  std::string scene;             // the active scene's name; "none"
  int scene_id = -1;             // the scene switching's current id
  std::string remembered;        // "Key = value, ..." the scene's saved object states
  std::filesystem::path autosave;
  bool autosave_written = false;  // by this game, not left from an earlier one
  // When the game tried to autosave and not one attempt was written: why the
  // last one failed (a full disk, a read-only data folder).
  std::string autosave_error;
};

class GameHost {
 public:
  explicit GameHost(GameConfig config);
  ~GameHost();  // stops the game if it still runs
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  // Opens the content, the data folder, the log and the window, then loads
  // the first scene. False with `error` set (a sentence for the user).
  bool start(std::string* error);
  RunOutcome run(const RunLimits& limits = {});
  // The game is told the application quits; settings are saved, the log closed.
  void stop();

  World& world() { return world_; }
  Content& content() { return *content_; }
  const GameConfig& config() const { return config_; }
  bool windowed() const;
  // Null without a script.
  const ScriptPlayer* script() const { return player_.get(); }
  RunSummary summary();
  // Null unless the config asked to watch.
  const ContentWatch* watch() const { return watch_; }

 private:
  bool fail(std::string* error, std::string why);
  // Developer tools (dev_tools.cpp): the overlay hears the log from before
  // the first scene, and shows once that scene tells whether it is IsDev.
  void open_dev_tools();
  void show_dev_tools();
  GameConfig config_;
  World world_;
  std::unique_ptr<Content> content_;
  std::unique_ptr<ScriptPlayer> player_;
  std::unique_ptr<GameWindow> window_;
  ContentWatch* watch_ = nullptr;  // owned by the world
  AudioTrace* trace_ = nullptr;  // the world owns it
  bool log_open_ = false;
  bool started_ = false;
  // The autosave file as it was before the game ran (a rewrite replaces it
  // by a new file).
  std::string autosave_before_;
};

}  // namespace lantern
