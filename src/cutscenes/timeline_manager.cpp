/*
 * Runs a level's cut-scene queue on one timeline player. Initialise finds the parts it needs and
 * starts entry, which queues the opening cut-scene, waits and then sets isInitManager; until then
 * update does nothing. After that, update calls Next when the player falls idle and TouchEnabled
 * once the queue is empty. Clips start through Set, which switches pointer routing and clears
 * endTimeLine, the flag that keeps an end from being handled twice.
 */
#include "cutscenes/timeline_manager.h"

#include <algorithm>

#include "contracts/scene_switching.h"
#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "core/main_game_controller.h"
#include "interaction/touch_controller.h"
#include "navigation/character_movement.h"
#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(TimelineStart) {
  LANTERN_FIELD(_Starts);
  LANTERN_FIELD(_IsLoop);
}

LANTERN_REGISTER(TimelineIniter) {
  LANTERN_FIELD(_DefaultClip);
  LANTERN_FIELD(_Scenes);
  LANTERN_FIELD(_Starts);
}

LANTERN_REGISTER(TimelineIniterChanger) {
  LANTERN_FIELD(_Scene);
  LANTERN_FIELD(_Initer);
  LANTERN_OP(ChangeStart);
}

LANTERN_REGISTER(TimelineManager) {
  LANTERN_FIELD(_Initer);
  // One designer name for both kinds of clip: a cut-scene or a set to pick from.
  t.op("AddToQueue", Argument::Kind::Asset, [](TimelineManager& m, const Argument& a) {
    if (auto start = std::dynamic_pointer_cast<TimelineStart>(a.asset)) m.AddToQueue(start, false);
    else if (auto clip = std::dynamic_pointer_cast<Timeline>(a.asset)) m.AddToQueue(clip);
    else log::warning("TimelineManager.AddToQueue: {0} is not a cut-scene", a.asset ? a.asset->name() : "nothing");
  });
  LANTERN_OP(AddForward);
  t.op("RemoveFromQueue", Argument::Kind::Asset, [](TimelineManager& m, const Argument& a) {
    m.RemoveFromQueue(std::dynamic_pointer_cast<Timeline>(a.asset));
  });
  LANTERN_OP(Next);
  LANTERN_OP(Pause);
  LANTERN_OP(Resume);
  LANTERN_OP(SetIniter);
}

namespace {
void raise(EventName e) {
  if (EventInstance* events = EventInstance::Instance()) events->ScriptInvoke(e);
}
}  // namespace

std::shared_ptr<Timeline> TimelineStart::Get(Random& random) const {
  if (_Starts.empty()) return nullptr;
  // Relies on the integer range leaving out its upper bound: three starts give index 0, 1 or 2.
  return _Starts[static_cast<std::size_t>(random.range(0, static_cast<int>(_Starts.size())))];
}

std::shared_ptr<TimelineStart> TimelineIniter::GetStart(int prevScene) const {
  auto it = std::find(_Scenes.begin(), _Scenes.end(), prevScene);
  const auto i = static_cast<std::size_t>(it - _Scenes.begin());
  // Serves an unlisted scene and also a listed one beyond the end of _Starts: with _Scenes {3, 5}
  // and a single start, scene 5 gets the default.
  if (it == _Scenes.end() || i >= _Starts.size()) return _DefaultClip;
  return _Starts[i];
}

void TimelineIniter::ChangeStart(int scene, std::shared_ptr<TimelineStart> newStart) {
  auto it = std::find(_Scenes.begin(), _Scenes.end(), scene);
  const auto i = static_cast<std::size_t>(it - _Scenes.begin());
  if (it == _Scenes.end()) return;
  // Grows just far enough to reach the slot: the third scene with an empty _Starts makes it three
  // long.
  if (i >= _Starts.size()) _Starts.resize(i + 1);
  _Starts[i] = std::move(newStart);
}

void TimelineIniterChanger::ChangeStart(std::shared_ptr<TimelineStart> newStart) {
  if (TimelineIniter* initer = _Initer.get()) initer->ChangeStart(_Scene, std::move(newStart));
}

// TimelineManager

bool TimelineManager::IsPlaying() const { return _Director && _Director->is_playing(); }

// A clip that stopped during this frame counts as playing until the next,
// whichever of the player and the queue takes its step first.
bool TimelineManager::player_busy() const {
  return IsPlaying() || stopped_frame_ == world().time().frame_count();
}

// A clip that is already queued shares its entry, so the entry's first IsLoop stands and the new
// isLoop is ignored.
std::shared_ptr<TimelineClip> TimelineManager::entry_for(const std::shared_ptr<Timeline>& asset, bool isLoop) {
  for (const auto& e : _ClipQueue)
    if (e->Asset == asset) return e;
  return std::make_shared<TimelineClip>(asset, isLoop);
}

void TimelineManager::append(std::shared_ptr<Timeline> asset, bool isLoop, bool startLoop) {
  auto entry = entry_for(asset, isLoop);
  _ClipQueue.push_back(entry);
  // Only a clip that enters an empty queue starts at once; others wait for Next.
  if (_ClipQueue.size() == 1) {
    _CurrentClip = entry;
    Set(asset, startLoop);
  }
}

void TimelineManager::AddToQueue(std::shared_ptr<Timeline> newEl) { append(std::move(newEl), false, false); }

double TimelineManager::AddToQueue(const std::shared_ptr<TimelineStart>& someTimelines, bool returnDuration) {
  if (!someTimelines) return 0;
  std::shared_ptr<Timeline> picked = someTimelines->Get(world().random());
  if (!picked) {
    log::warning("TimelineManager: {0} holds no cut-scene", someTimelines->name());
    return 0;
  }
  // Read before the move below empties `picked`.
  const double duration = picked->length();
  append(std::move(picked), someTimelines->IsLoop(), someTimelines->IsLoop());
  return returnDuration ? duration : 0;
}

// The clip goes to the back but becomes current. With A and C queued, adding B gives A, C, B with
// B playing; when B ends, Next drops it and starts A from the front.
void TimelineManager::AddForward(std::shared_ptr<Timeline> newEl) {
  auto entry = entry_for(newEl, false);
  _ClipQueue.push_back(entry);
  _CurrentClip = entry;
  Set(newEl, false);
}

// Drops the first entry with this asset and does not stop the player.
void TimelineManager::RemoveFromQueue(const std::shared_ptr<Timeline>& el) {
  if (!el) return;
  auto it = std::find_if(_ClipQueue.begin(), _ClipQueue.end(), [&](const auto& e) { return e->Asset == el; });
  if (it == _ClipQueue.end()) return;
  // A looping head would not end by itself; with wrapping off it finishes its pass, and update
  // then finds the player idle.
  if ((*it)->IsLoop && it == _ClipQueue.begin() && _Director) _Director->set_wrap_mode(WrapMode::None);
  _ClipQueue.erase(it);
}

void TimelineManager::Next() {
  // Found by asset and not by position, because AddForward may have put the current clip at the
  // back.
  if (_CurrentClip) RemoveFromQueue(_CurrentClip->Asset);
  else if (_ClipQueue.empty()) return;  // idle: nothing to drop, nothing to start
  if (_ClipQueue.empty()) {
    _CurrentClip = nullptr;
    Set(nullptr, false);
    return;
  }
  _CurrentClip = _ClipQueue.front();
  Set(_CurrentClip->Asset, _CurrentClip->IsLoop);
}

void TimelineManager::Set(const std::shared_ptr<Timeline>& asset, bool isLoop) {
  if (TimelinePlayer* player = _Director.get()) {
    player->set_asset(asset);
    player->set_wrap_mode(isLoop ? WrapMode::Loop : WrapMode::None);
  }
  // A null asset also turns routing off; TouchEnabled is what turns it back on.
  if (Component* routing = _TouchCotroller.get()) routing->set_enabled(isLoop);
  if (!asset) return;
  if (GameProgressManager* game = GameProgressManager::Manager()) game->IsTimeLine = true;
  // Every clip that starts owes one end handling, also a looping one that
  // RemoveFromQueue lets run out after the queue has emptied.
  endTimeLine = false;
  if (TimelinePlayer* player = _Director.get()) player->play();
  else log::error("TimelineManager {0}: no timeline player to play {1}", game_object()->name(), asset->name());
  if (MainGameController* controller = MainGameController::Instance()) controller->LastTimeLine = asset;
}

void TimelineManager::Pause() {
  if (TimelinePlayer* player = _Director.get()) player->pause();
  // Keeps update from taking the halted clip for a finished one.
  isPause = true;
}

void TimelineManager::Resume() {
  if (TimelinePlayer* player = _Director.get()) player->resume();
  isPause = false;
}

void TimelineManager::update() {
  if (!isInitManager) return;
  GameProgressManager* game = GameProgressManager::Manager();
  // endTimeLine begins true, so a level that has played nothing announces no end. During loading
  // the flag stays false, which delays the end handling instead of losing it.
  if (!player_busy() && _ClipQueue.empty() && !isPause && !endTimeLine && !(game && game->IsLoading)) TouchEnabled();
  // Asked again: a reaction to the end may have queued and started a clip.
  if (!_ClipQueue.empty() && !player_busy() && !isPause) {
    // Next may empty the queue and start nothing, so the flag is cleared here for a later update
    // to handle the end.
    endTimeLine = false;
    Next();
  }
}

void TimelineManager::TouchEnabled() {
  // Set before any event goes out: a listener may start a clip, and the false from Set must then
  // stand.
  endTimeLine = true;
  GameProgressManager* game = GameProgressManager::Manager();
  const bool paused = game && game->IsPause;
  Component* routing = _TouchCotroller.get();
  // A loop that RemoveFromQueue let run out leaves routing enabled, so it brings no TouchOn and no
  // autosave, only the end event.
  if (routing && _ClipQueue.empty() && !routing->enabled() && !paused) {
    routing->set_enabled(true);
    if (!(game && game->IsLoading) && !paused) {
      log::info(">> TIME LINE MANAGER ->> TOUCH ON");
      raise(EventName::TouchOn);
    }
    if (game) game->AutoSave();
  }
  // Cleared before TimeLineEnd, so a clip started by a listener of that event keeps the flag true.
  if (game) game->IsTimeLine = false;
  raise(EventName::TimeLineEnd);
}

void TimelineManager::SetIniter(TimelineIniter* initer) {
  log::info("SET INITER TIMELINE MANAGER");
  _Initer.reset(initer);
  // Tells awake that set-up is done when the initer arrives first; otherwise entry would be
  // started twice.
  isSetIniter = true;
  Initialise();
}

void TimelineManager::awake() {
  if (!_Initer) {
    _Initer.reset(game_object()->get_component<TimelineIniter>());
    // update stays idle until SetIniter supplies an initer.
    if (!_Initer) return;
  } else {
    log::info("TRY INITER TIMELINE MANAGER");
    if (isSetIniter) return;
  }
  Initialise();
}

void TimelineManager::Initialise() {
  _TouchCotroller.reset(world().find_object_of_type<TouchController>(true));
  if (!_Director) _Director.reset(game_object()->get_component<TimelinePlayer>());
  // 0 means no listener yet, so a repeated Initialise does not add a second one.
  if (TimelinePlayer* player = _Director.get(); player && stopped_listener_ == 0)
    stopped_listener_ = player->stopped.add_listener([this] { stopped_frame_ = world().time().frame_count(); });
  _CharacterMovement.reset(world().find_object_of_type<CharacterMovement>(true));
  start_routine(entry());
}

Routine TimelineManager::entry() {
  const int previous = world().get<SceneSwitching>().last_scene_id();
  std::shared_ptr<TimelineStart> start = _Initer ? _Initer->GetStart(previous) : nullptr;
  GameProgressManager* game = GameProgressManager::Manager();
  // A set named "Empty" is treated like a missing one, but without the warning.
  if (start && start->name() != "Empty") {
    co_await seconds(0.35f);
    const double d = AddToQueue(start, true);
    // Above 4 s the wait is a second shorter than the clip, so the character is placed before the
    // clip ends: 10 s waits 9 s, while 3 s waits 3 s.
    co_await seconds(static_cast<float>(d > 4 ? d - 1 : d));
    // Fetched again, since the one found before the waits may be gone.
    if ((game = GameProgressManager::Manager())) game->IsTimeLine = false;
  } else {
    // No entry cut-scene to wait for: input comes back at once.
    if (!start) log::warning("TimelineManager {0}: no entry cut-scene for the previous scene {1}", game_object()->name(), previous);
    if (game) game->IsTimeLine = false;
    raise(EventName::TouchOn);
    raise(EventName::ButtonOnSceneActivate);
  }
  if (CharacterMovement* character = _CharacterMovement.get()) character->StartInitPlayer();
  // Comes last, so update cannot advance the queue or announce an end during the entry wait.
  isInitManager = true;
}

void TimelineManager::on_destroy() {
  // The listener captures `this`, so it must not stay on a player that outlives the manager.
  if (TimelinePlayer* player = _Director.get(); player && stopped_listener_ != 0) player->stopped.remove_listener(stopped_listener_);
  stopped_listener_ = 0;
}

}  // namespace lantern
