/*
 * Runs one scene switch at a time as a set of routines. A request checks that no switch is running
 * and that the id is known, stores the ids, and Load picks the content path or the asset pack
 * path. Both paths raise whaitBlackScreen, wait until IsReady is true, load while feeding the
 * loading screen, and finish through ResetLoading or abandon_switch. Both of these call
 * end_switch, which clears the flags for the next request. The current id changes in mid-switch,
 * so the old id and entry are kept to be put back on failure.
 */
#include "scenes/scene_manipulator.h"

#include <algorithm>
#include <filesystem>

#include "contracts/key_wallet.h"
#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/services/asset_delivery.h"
#include "platform/store/log.h"
#include "scenes/loading_screen_controller.h"

namespace lantern {

namespace {
// Flags are logged the way the game's log has always shown them.
const char* flag(bool b) { return b ? "True" : "False"; }
}  // namespace

Handle<SceneManipulator>& SceneManipulator::registered(World& w) { return w.attachment<Handle<SceneManipulator>>(); }

LANTERN_REGISTER(SceneManipulator) {
  LANTERN_FIELD(isMobile);
  LANTERN_FIELD(setPlatform);
  LANTERN_FIELD(sceneList);
  LANTERN_FIELD(loadFromAddressable);
  LANTERN_FIELD(loadBundleFromEditor);
  LANTERN_FIELD(onAutoStartEvent);
  LANTERN_FIELD(startNewLevelEvents);
  LANTERN_FIELD(startLoading);
  LANTERN_FIELD(whaitBlackScreen);
  LANTERN_FIELD(LastScene);
  LANTERN_FIELD(_CurrentScene);
  LANTERN_FIELD(_NextScene);
  LANTERN_FIELD(IsReady);
  LANTERN_FIELD(_loadingScreenController);
  LANTERN_FIELD(_autoStart);
  LANTERN_OP(set_IsMobile);
  LANTERN_OP(LoadFromScene);
  LANTERN_OP(LoadFromSceneAutoStart);
  LANTERN_OP(LoadFromSceneAutoStartFast);
  LANTERN_OP(LoadFromSave);
  LANTERN_OP(EnableSwitching);
  LANTERN_OP(ResetLoading);
  LANTERN_OP(AutoSave);
}

SceneManipulator* SceneManipulator::Manipulator() {
  World* world = World::running();
  if (!world) return nullptr;
  if (SceneManipulator* m = registered(*world).get()) return m;
  // Covers calls made before awake has registered an instance. A null result is stored too, and
  // the next call then searches again.
  SceneManipulator* found = world->find_object_of_type<SceneManipulator>();
  registered(*world).reset(found);
  return found;
}

void SceneManipulator::awake() {
  // An instance that is not kept leaves before provide, so it does not offer itself as
  // SceneSwitching.
  if (!keep_first_across_scenes(registered(world()))) return;
  switching_token_ = world().provide<SceneSwitching>(this);
}

void SceneManipulator::start() {
  // A surplus instance must not listen as well, or startNewLevelEvents would be raised twice for
  // one scene load.
  if (registered(world()).get() != this) return;
  if (Content* content = Content::of(world())) {
    listened_content_ = content;
    scene_loaded_listener_ = content->add_scene_loaded_listener([h = Handle<SceneManipulator>(this)](Scene&) {
      if (SceneManipulator* m = h.get()) m->on_scene_loaded();
    });
  }
  if (!_loadingScreenController.get())
    _loadingScreenController.reset(world().find_object_of_type<LoadingScreenController>(true));
}

void SceneManipulator::on_destroy() {
  // The content may already be gone when the world is torn down after it.
  if (scene_loaded_listener_ && Content::of(world()) == listened_content_)
    Content::of(world())->remove_scene_loaded_listener(scene_loaded_listener_);
  scene_loaded_listener_ = 0;
  if (registered(world()).get() == this) registered(world()).reset();
  switching_token_.reset();
}

void SceneManipulator::set_IsMobile(bool v) {
  isMobile = v;
  setPlatform.invoke();
}

// ---- requests -------------------------------------------------------------------

bool SceneManipulator::request(int scene, std::optional<bool> ready, std::optional<bool> auto_start, int last) {
  // Loading alone is not enough as a guard: it still holds the old handle until start_routine
  // returns, and starting_ covers that stretch.
  if (starting_ || Loading.running()) {
    log::warning("SceneManipulator: the switch to scene {0} is running; the request for scene {1} is dropped",
                 _NextScene, scene);
    return false;
  }
  if (!GetSceneReferenceByIdScene(scene)) {
    log::error("Scene with ID {0} not found in the SceneList", scene);
    return false;
  }
  // An absent option keeps the present value; LoadFromScene leaves _autoStart alone in this way.
  // All four fields must be set before Load, because the routine starts running inside that call
  // and reads the flags.
  if (ready) IsReady = *ready;
  if (auto_start) _autoStart = *auto_start;
  _NextScene = scene;
  LastScene = last;
  return Load(scene);
}

void SceneManipulator::LoadFromScene(int scene) { request(scene, false, std::nullopt, _CurrentScene); }
void SceneManipulator::LoadFromSceneAutoStart(int scene) { request(scene, false, true, _CurrentScene); }
// With ready set to true the routine's wait for IsReady is already fulfilled, so no
// EnableSwitching is needed.
void SceneManipulator::LoadFromSceneAutoStartFast(int scene) { request(scene, true, true, _CurrentScene); }

bool SceneManipulator::LoadFromSave(int scene) {
  log::info("LoadFromSave Scene: {0}, isReady: {1}", scene, flag(IsReady));
  // The -1 says that no scene came before, so a component that compares LastScene with a real
  // scene id does not react after a save is loaded.
  return request(scene, false, false, -1);
}

void SceneManipulator::LoadDevScene(int scene, int prev) { request(scene, true, true, prev); }

bool SceneManipulator::Load(int scene) {
  // Load can also be called directly, so it repeats the checks of request. Such a call leaves
  // _NextScene, LastScene and the two flags as they are.
  if (starting_ || Loading.running()) return false;
  auto entry = GetSceneReferenceByIdScene(scene);
  if (!entry) {
    log::error("Scene with ID {0} not found in the SceneList", scene);
    return false;
  }
  // Must be saved before the routine starts, since the routine overwrites both values and
  // abandon_switch restores them from here.
  left_scene_ = _CurrentScene;
  left_reference_ = _currentSceneReference;
  // The routine runs up to its first wait inside start_routine, where content
  // may already ask for another switch.
  starting_ = true;
  // Either the entry's own flag or the global one selects the content path. The asset pack path is
  // taken only when both are false and loadBundleFromEditor, which defaults to true, is false as
  // well.
  if (entry->isLoadFromAdressabel || loadFromAddressable) {
    Loading = start_routine(LoadingAddressable(scene));
  } else if (loadBundleFromEditor) {
    // Scenes that the development editor opens from the project come from
    // the content tree here: there is no editor in our builds.
    log::warning("SceneManipulator: no development editor in this build; scene {0} loads from the content catalogue",
                 scene);
    Loading = start_routine(LoadingAddressable(scene));
  } else {
    Loading = start_routine(LoadingMobile(scene));
  }
  starting_ = false;
  // True means that the switch has begun; a load that fails later shows up as the warning in
  // abandon_switch.
  return true;
}

void SceneManipulator::EnableSwitching() { IsReady = true; }

void SceneManipulator::ResetLoading(int scene) {
  GameProgressManager* state = GameProgressManager::Manager();
  // This call sits here and not in end_switch so that an abandoned switch does not make it.
  if (state && state->IsAds) world().get<KeyWallet>().KeyLoadSceneAsync(scene);
  end_switch();
}

void SceneManipulator::end_switch() {
  // While starting, the routine may end before its handle is kept.
  if (!Loading.entry() && !starting_) return;
  IsReady = false;
  // Loading is emptied before the stop because the routine being stopped can be the very one that
  // led here, as when LoadingAddressable calls ResetLoading.
  RoutineHandle running = std::exchange(Loading, RoutineHandle());
  stop_routine(running);
  _autoStart = false;
}

void SceneManipulator::abandon_switch(int scene, const char* why) {
  log::warning("SceneManipulator: scene {0} was not loaded ({1}); scene {2} goes on", scene, why, left_scene_);
  // If a switch from 3 to 7 fails after _CurrentScene became 7, this puts back 3 together with its
  // entry.
  _CurrentScene = left_scene_;
  _currentSceneReference = left_reference_;
  end_switch();
}

std::shared_ptr<scenes::SceneReference> SceneManipulator::GetSceneReferenceByIdScene(int id) const {
  return sceneList ? sceneList->find(id) : nullptr;
}

std::optional<AssetReference> SceneManipulator::GetSceneAssetReferenceById(int id) const {
  auto entry = GetSceneReferenceByIdScene(id);
  // An unknown id and an entry without a valid key give the same empty result, which
  // LoadingAddressable treats as a failed switch.
  if (!entry || !entry->sceneAssetReference.RuntimeKeyIsValid()) return std::nullopt;
  return entry->sceneAssetReference;
}

void SceneManipulator::AutoSave() {
  if (GameProgressManager* state = GameProgressManager::registered(world()).get()) state->AutoSave();
}

Routine SceneManipulator::ExitGameNumerator() {
  log::info("START EXIT GAME");
  // Quitting waits for the same flag as a switch, so EnableSwitching releases it too.
  co_await until([this] { return IsReady; });
  log::info("EXIT GAME");
  world().request_quit();
}

std::optional<SceneEntryView> SceneManipulator::scene_entry(int id) const {
  auto entry = GetSceneReferenceByIdScene(id);
  if (!entry) return std::nullopt;
  return SceneEntryView{entry->publicSceneNumber, entry->prevImage};
}

std::optional<int> SceneManipulator::current_scene_id() const {
  if (_CurrentScene < 0) return std::nullopt;
  return _CurrentScene;
}

void SceneManipulator::start_exit() { start_routine(ExitGameNumerator()); }

// ---- the switch -----------------------------------------------------------------

void SceneManipulator::raise(const std::shared_ptr<GameEvent>& channel) {
  if (channel) channel->Invoke();
}

void SceneManipulator::show_percent(int percent) {
  // Searches again whenever the handle is empty, as the screen may have gone with a replaced
  // scene. If none is found, the percentage is dropped.
  if (!_loadingScreenController.get())
    _loadingScreenController.reset(world().find_object_of_type<LoadingScreenController>(true));
  if (LoadingScreenController* screen = _loadingScreenController.get()) screen->SetPercent(percent);
}

void SceneManipulator::on_scene_loaded() {
  // AddPercentLoad may still be waiting to show 60, which would overwrite the 100 set below.
  if (percent_step_.running()) stop_routine(percent_step_);
  show_percent(100);
  raise(startNewLevelEvents);
}

Routine SceneManipulator::LoadingAddressable(int scene) {
  log::info(">>> Loading ...Get Scene: {0} - autoStart: {1}, IsReady: {2}", scene, flag(_autoStart), flag(IsReady));
  const std::optional<AssetReference> reference = GetSceneAssetReferenceById(scene);
  if (_autoStart) raise(onAutoStartEvent);
  raise(whaitBlackScreen);
  co_await until([this] { return IsReady; });

  raise(startLoading);
  Content* content = Content::of(world());
  // A missing reference is acted on only after the wait, so a switch that fails here has already
  // raised whaitBlackScreen and startLoading.
  if (!reference || !content) {
    abandon_switch(scene, reference ? "no content is loaded" : "its entry names no addressable scene");
    co_return;
  }
  // The last argument holds back activation. The loop below ends at progress 0.9 or when the
  // operation is done, and allow_scene_activation then lets the new scene take over.
  std::shared_ptr<SceneLoadOperation> op = content->load_scene_async(reference->key, LoadSceneMode::Single, false);
  show_percent(0);
  int p = 0;
  while (!op->done && op->progress < 0.9f) {
    // The figure does not follow op->progress: each frame adds a random share of what is left to
    // 100. With draws of 20 it goes 0, 20, 36, 48, and integer division makes it stall before 100.
    p = p + world().random().range(15, 25) * (100 - p) / 100;
    show_percent(std::min(p, 99));
    co_await next_frame();
  }
  // Being done without a scene means that the load failed; _CurrentScene has not been touched yet
  // at this point.
  if (op->done && !op->scene) {
    abandon_switch(scene, op->error.c_str());
    co_return;
  }
  // Set before activation so that components waking up in the new scene, such as SetSceneIdOnText,
  // read the new id and entry.
  _CurrentScene = scene;
  _currentSceneReference = GetSceneReferenceByIdScene(scene);
  show_percent(99);
  op->allow_scene_activation = true;
  // Plain pointers in awaited lambdas: g++ 12 mishandles owning captures there.
  const SceneLoadOperation* loading = op.get();
  co_await until([loading] { return loading->done; });
  if (!op->scene) {
    abandon_switch(scene, op->error.c_str());
    co_return;
  }
  ResetLoading(scene);
}

Routine SceneManipulator::LoadingMobile(int scene) {
  log::info(">>> Google Play -> ...Get Scene: {0} - autoStart: {1}, IsReady: {2}", scene, flag(_autoStart),
            flag(IsReady));
  // This wait lets start_routine return first, so Loading is stored and starting_ is cleared
  // before the listeners of the events below run.
  co_await next_frame();
  std::shared_ptr<scenes::SceneReference> entry = GetSceneReferenceByIdScene(scene);
  if (_autoStart) raise(onAutoStartEvent);
  raise(whaitBlackScreen);
  co_await until([this] { return IsReady; });
  raise(startLoading);
  co_await next_frame();

  show_percent(1);
  // The id changes here before the pack is even requested, so every later failure has to go
  // through abandon_switch to restore it.
  _CurrentScene = scene;
  _currentSceneReference = entry;
  AssetDelivery& delivery = AssetDelivery::of(world());
  std::shared_ptr<AssetPackRequest> pack =
      delivery.RetrieveAssetBundlePackAsync(entry ? entry->sceneBundleName : std::string());
  float p = 1;
  for (;;) {
    // Done does not mean delivered: a null bundle is passed on as it is, and
    // LoadSceneFromAssetBundle abandons the switch for it.
    if (pack->IsDone()) {
      log::info("Before Start Load from Asset Bundle");
      // Its own routine: the end of the switch stops this one, and the
      // bundle routine still has the bundle to unload after that.
      bundle_loading_ = start_routine(LoadSceneFromAssetBundle(pack->AssetBundle(), scene));
      co_await until([this] { return !bundle_loading_.running(); });
      co_await next_frame();
      co_return;
    }
    if (pack->Status() == AssetDeliveryStatus::WaitingForWifi) {
      std::optional<ConfirmationDialogResult> answer = co_await delivery.ShowCellularDataConfirmation();
      if (!answer || *answer != ConfirmationDialogResult::Accepted)
        log::info(">>> Google Play -> Request status: {0}, err: {1}", to_string(pack->Status()),
                  to_string(pack->Error()));
      const AssetPackRequest* waiting = pack.get();
      // Without this wait the loop would ask again on every round. A refusal is only logged and
      // also waits here until the status changes.
      co_await until([waiting] { return waiting->Status() != AssetDeliveryStatus::WaitingForWifi; });
    }
    co_await seconds(0.25);
    // Moves a fifth of the way towards 50 each round: 1, 10.8, 18.64, 24.9, shown as 10, 18, 24.
    // The upper half is left for loading the scene from the bundle.
    p = p + (50 - p) * 20 / 100;
    const int shown = std::min(static_cast<int>(p), 98);
    show_percent(shown);
    log::info(">>> Google Play -> Request progress: {0}, {1}, {2}", p, shown, pack->DownloadProgress());
    co_await next_frame();
  }
}

Routine SceneManipulator::LoadSceneFromAssetBundle(std::shared_ptr<AssetBundle> bundle, int scene) {
  log::info(">>> Google Play -> LoadSceneFromAssetBundle{0}", bundle ? bundle->name() : std::string());
  // Doubles as the outcome: still null at the end means success, otherwise it is the reason given
  // to abandon_switch.
  const char* missing = nullptr;
  std::shared_ptr<SceneLoadOperation> op;
  if (!bundle) {
    log::warning("AssetBundle is not loaded.");
    missing = "the asset pack was not delivered";
  } else if (bundle->GetAllScenePaths().empty()) {
    log::warning("No scenes found in the AssetBundle.");
    missing = "the asset pack holds no scene";
  } else if (Content* content = Content::of(world())) {
    percent_step_ = start_routine(AddPercentLoad());
    log::warning(">>> Google Play -> Get Ready bundle");
    log::warning(">>> Google Play -> Get Ready Before load");
    op = content->load_scene_async(bundle->GetAllScenePaths().front(), LoadSceneMode::Single, false);
    int q = 50;
    bool released = false;
    while (!op->done) {
      // Adds a fifth of what is left to 100, in whole numbers: 50, 60, 68, 74, and so on until it
      // stalls at 96.
      q = q + (2000 - 20 * q) / 100;
      show_percent(std::min(q, 99));
      co_await seconds(0.25);
      // Activation must be released inside the loop, because the loop ends only when the operation
      // is done and activation is part of that.
      if (op->progress >= 0.9f && !released) {
        op->allow_scene_activation = true;
        released = true;
      }
    }
    log::warning("DOOOOONEEEE");
    if (!op->scene) missing = "its scene could not be loaded";
  } else {
    missing = "no content is loaded";
  }

  show_percent(100);
  co_await next_frame();
  if (missing) abandon_switch(scene, missing);
  else ResetLoading(scene);
  co_await next_frame();
  // Reached after success and failure alike, so a delivered bundle is unloaded in both cases.
  if (bundle) bundle->Unload(false);
  co_await next_frame();
}

Routine SceneManipulator::AddPercentLoad() {
  // Runs beside the percentage loop of LoadSceneFromAssetBundle and shows 60 once, whatever the
  // loop has reached by then.
  co_await seconds(0.5);
  show_percent(60);
}

}  // namespace lantern
