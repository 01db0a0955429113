/*
 * Takes one game from its configuration through start, run and stop, and reports where it ended.
 * start opens content, data folder, log, script player and window in that order, then loads the
 * first scene; run steps the world until a limit, the script, the window or the game ends it; stop
 * lets the game finish its saves before the log closes. started_ ties them together: run refuses
 * and stop does nothing until start has fully succeeded. Some systems are owned by the world and
 * some by the host, which decides how each is released.
 */
#include "host/game_host.h"

#include "platform/engine/screen.h"

#include <sys/stat.h>

#include "contracts/scene_switching.h"
#include "core/game_progress_manager.h"
#include "platform/audio/audio_trace.h"
#include "platform/content/content.h"
#include "platform/engine/screen.h"
#include "platform/services/http.h"
#include "platform/services/play_games.h"
#include "platform/services/remote_config.h"
#include "platform/store/files.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input.h"
#include "saves/save_manager.h"

namespace lantern {

namespace {
// Which file is at `path`: a write through a temporary file and a rename
// always gives a new one. Empty when there is none.
std::string file_identity(const std::filesystem::path& path) {
  // Joins device, inode and modification time, so device 8, inode 120 and 50 s 7 ns give
  // "8:120:50.7". The time tells files apart when an inode number is reused.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}
}  // namespace

// config_ is declared before world_ and so is ready when its clock is moved out; swapping the two
// members would read an unconstructed config. Afterwards config_.clock is null.
GameHost::GameHost(GameConfig config) : config_(std::move(config)), world_(std::move(config_.clock)) {
  if (config_.seed) world_.random().seed(*config_.seed);
}

GameHost::~GameHost() {
  stop();
  // The world holds a plain pointer to the player, and player_ is destroyed before world_, so it
  // must be taken out first. This also covers a start that failed after adding it.
  if (player_) world_.remove_system(player_.get());
}

// Returns false so that start can report and leave in one statement. It closes the log itself
// because stop returns early for a game that never started.
bool GameHost::fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  if (log_open_) log::close_file();
  log_open_ = false;
  return false;
}

bool GameHost::start(std::string* error) {
  std::string why;
  content_ = Content::open(config_.content, &why);
  if (!content_) return fail(error, why);
  // A scene named in the configuration wins over the catalogue's own first scene.
  const std::string first = config_.first_scene.empty() ? content_->first_scene() : config_.first_scene;
  if (first.empty()) return fail(error, config_.content.string() + "/catalog.json names no firstScene");
  if (!content_->scene_file(first)) return fail(error, config_.content.string() + " has no scene '" + first + "'");

  world_.set_data_folder(config_.data_folder.empty() ? files::default_data_folder() : config_.data_folder);
  std::error_code ec;
  // The log file and the autosave path both depend on this folder, so it is checked before either
  // is used.
  if (!std::filesystem::is_directory(world_.data_folder(), ec))
    return fail(error, "cannot use data folder " + world_.data_folder().string());
  if (config_.player_log) log_open_ = log::open_file(world_.data_folder());

  // Taken before any scene can load and save; summary compares against it to tell this game's
  // autosave from an older one.
  autosave_before_ = file_identity(SaveManager::path_for(world_.data_folder(), "AutoSave"));

  world_.time().set_fixed_delta_time(config_.fixed_step);
  // Both sizes must be positive; giving only one leaves the screen's own resolution.
  if (config_.screen_width > 0 && config_.screen_height > 0)
    Screen::of(world_).set_resolution(config_.screen_width, config_.screen_height, FullScreenMode::Windowed);
  content_->attach(world_);

  if (!config_.audio_trace.empty()) {
    auto trace = std::make_unique<AudioTrace>();
    if (!trace->open(config_.audio_trace)) return fail(error, "cannot write the audio trace " + config_.audio_trace.string());
    // The plain pointer is kept before ownership moves to the world, because stop still needs to
    // close the trace.
    trace_ = trace.get();
    world_.adopt_system(std::move(trace));
  }

  if (config_.script) {
    // "tap NAME" aims at the named object's place on the main camera's screen,
    // or at the middle of a UI element's rectangle.
    auto locate = [this](const std::string& name) -> std::optional<Vec2> {
      GameObject* o = world_.find(name);
      // An element on a canvas is aimed at by its screen rectangle; anything else needs the main
      // camera. No position is returned for an unknown name or a point off the screen.
      if (RectTransform* rect = o ? o->get_component<RectTransform>() : nullptr; rect && rect->canvas()) {
        const Vec2 middle = rect->screen_rect().center();
        if (!Input::of(world_).within_screen(middle)) return std::nullopt;
        return middle;
      }
      Camera* cam = Camera::main(world_);
      if (!o || !cam) return std::nullopt;
      const Vec3 at = cam->world_to_screen_point(o->position());
      if (!Input::of(world_).within_screen(at.xy())) return std::nullopt;
      return at.xy();
    };
    player_ = std::make_unique<ScriptPlayer>(std::move(*config_.script), Input::of(world_), locate);
    // A moved-from optional still counts as holding a value, so it is cleared to make config()
    // show no script left.
    config_.script.reset();
    world_.add_system_first(player_.get());  // its events are read the same frame
  }

  // The back-end: a window where one is wanted, else the null one (with
  // frames drawn off screen when a screenshot is wanted).
  if (!config_.headless && config_.open_window) {
    window_ = config_.open_window(world_, false, &why);
    // A missing window is not fatal, as the game can play without one. A wanted screenshot is
    // stricter: if no off-screen back-end opens either, start fails.
    if (!window_) log::warning("No window ({0}); playing headless", why);
  }
  if (!window_ && !config_.screenshot.empty()) {
    window_ = config_.open_window ? config_.open_window(world_, true, &why) : nullptr;
    if (!window_) {
      if (!config_.open_window) why = "nothing here draws frames";
      return fail(error, "cannot draw for the screenshot: " + why);
    }
  }

  log::info("Lantern {0} ({1}); content {2}; data folder {3}", config_.version, windowed() ? "window" : "headless",
            content_->root().string(), world_.data_folder().string());
  if (!windowed() && !player_) {
    // Nothing to see and no one to tap: point at the content's walkthrough.
    std::error_code exists_ec;
    const auto walkthrough = content_->root() / "walkthrough.script";
    if (std::filesystem::exists(walkthrough, exists_ec))
      log::info("No display and no script: to play the demo through, run lantern play --script {0}",
                walkthrough.string());
  }
  NetworkSettings& network = network_settings(world_);
  // An empty address keeps the setting already there, while offline is always taken from the
  // configuration.
  if (!config_.services.backend_url.empty()) network.backend_url = config_.services.backend_url;
  network.offline = config_.services.offline;
  if (!config_.services.upload_url.empty()) network.upload_url = config_.services.upload_url;
  if (!config_.services.remote_config.empty()) remote_config_settings(world_).file = config_.services.remote_config;
  // A simulated clock passes minutes in milliseconds and could end before a
  // server answers: its frames wait for the transfers in flight instead.
  HttpClient::of(world_).set_wait_in_frame(!windowed());
  set_play_games_windowed(world_, windowed());
  Screen::of(world_).set_watched(windowed());

  World::RunningScope running(world_);
  open_dev_tools();
  if (!content_->load_scene(first)) return fail(error, "the first scene '" + first + "' could not be loaded");
  show_dev_tools();
  // Set last, after the first scene has loaded, so a start that failed partway cannot be run.
  started_ = true;
  return true;
}

// An off-screen back-end does not count as a window, so a screenshot run without a display is
// treated as headless throughout.
bool GameHost::windowed() const { return window_ && window_->has_window(); }

RunOutcome GameHost::run(const RunLimits& limits) {
  RunOutcome out;
  if (!started_) {
    out.ok = false;
    out.error = "the game has not started";
    return out;
  }
  // Given seconds win; a script alone gets 600 and anything else 10. With frames set the value
  // goes unused, because the time check below is skipped.
  const double limit = limits.seconds ? *limits.seconds : (player_ && !limits.frames ? 600.0 : 10.0);
  const bool until_closed = windowed() && !limits.seconds && !limits.frames && !player_;
  for (long long n = 0;; ++n) {
    // Checked before stepping, so a limit of 0 frames steps the world not at all and a limit of 3
    // steps it three times.
    if (limits.frames && n >= *limits.frames) break;
    if (window_ && window_->quit_requested()) break;
    // The limit is a point on the world's clock, not a span counted from this call. The 1e-9 keeps
    // a sum of frame times that lands just under the limit from costing an extra frame.
    if (!limits.frames && !until_closed && world_.time().time() + 1e-9 >= limit) {
      // Only the built-in limit makes an unfinished script a failure; a caller who gave seconds
      // asked for the cut.
      if (player_ && !player_->done() && !limits.seconds) {
        log::error("The script did not finish within {0} seconds of game time", limit);
        out.ok = false;
      }
      break;
    }
    // A finished script ends the run even when frames or seconds remain.
    if (player_ && player_->done()) break;
    world_.step();
    if (world_.quit_requested()) break;  // the game's own exit
  }
  if (player_ && !player_->failures().empty()) out.ok = false;
  // Saved after the loop, so the picture shows the last frame however the run ended. A failed save
  // marks the outcome as not ok but still returns normally.
  if (window_ && !config_.screenshot.empty()) {
    std::string why;
    if (window_->save_screenshot(config_.screenshot, &why)) {
      log::info("Screenshot {0}", config_.screenshot);
    } else {
      out.error = "cannot write the screenshot " + config_.screenshot + ": " + why;
      out.ok = false;
    }
  }
  return out;
}

void GameHost::stop() {
  if (!started_) return;
  // Cleared first, so the destructor's call after an explicit stop does nothing.
  started_ = false;
  World::RunningScope running(world_);
  world_.report_application_quit();
  // Autosaves written on the writer's thread are on disk (or reported) before the log closes.
  if (GameProgressManager* game = GameProgressManager::registered(world_).get()) game->SettleAutoSave();
  if (trace_) trace_->close(world_);
  // Comes after the quit has been reported, so settings changed by the game's quit handling are
  // saved too.
  world_.settings().save();
  log::info("Stopped after {0} frames ({1:.2f} s of game time)", world_.time().frame_count(), world_.time().time());
  if (log_open_) log::close_file();
  log_open_ = false;
}

RunSummary GameHost::summary() {
  World::RunningScope running(world_);
  RunSummary s;
  if (const Scene* scene = world_.active_scene()) s.scene = scene->name();
  else s.scene = "none";
  s.scene_id = world_.get<SceneSwitching>().current_scene_id().value_or(-1);
  // Waits for pending autosaves so that the file compared below is the final one.
  if (GameProgressManager* game = GameProgressManager::registered(world_).get()) game->SettleAutoSave();
  if (GameProgressManager* game = GameProgressManager::Manager()) {
    // Collects the saved states of the current scene only, joined as "Door = open, Key = null"; a
    // state without a value is written as null.
    if (const auto& record = game->ProgressData(); record && record->ScenesProgress)
      for (const auto& sp : *record->ScenesProgress)
        if (sp && sp->SceneIndex == s.scene_id && sp->ObjectStates)
          for (const auto& e : *sp->ObjectStates)
            s.remembered += (s.remembered.empty() ? "" : ", ") + e.key + " = " + e.value.value_or("null");
  }
  s.autosave = SaveManager::path_for(world_.data_folder(), "AutoSave");
  const std::string now = file_identity(s.autosave);
  // The file must exist and differ from the one seen at start: no file, or the same file left by
  // an earlier game, both give false.
  s.autosave_written = !now.empty() && now != autosave_before_;
  if (!s.autosave_written) s.autosave_error = world_.attachment<AutosaveOutcome>().error;
  return s;
}

}  // namespace lantern
