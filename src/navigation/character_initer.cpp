/*
 * Chooses where the character starts in a scene and which start-up events fire, both by the id of
 * the previous scene. _Scenes runs parallel to the entry and event lists, so the index of a scene
 * in it selects the item in the others. Start() picks an entry lazily through Init(), which falls
 * back to a copy of the first entry filled from the player record. In either case the point is
 * then looked up by name among the scene's map points.
 */
#include "navigation/character_initer.h"

#include <algorithm>

#include "contracts/scene_switching.h"
#include "core/game_progress_manager.h"
#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

namespace {
struct ResourceLoaderSlot {
  CharacterIniter::ResourceLoader load;
};

int index_of(const std::vector<int>& scenes, int scene) {
  auto it = std::find(scenes.begin(), scenes.end(), scene);
  return it == scenes.end() ? -1 : static_cast<int>(it - scenes.begin());
}
}  // namespace

int previous_scene_id(const World& world) { return world.get<SceneSwitching>().last_scene_id(); }

LANTERN_REGISTER(PlayerStart) {
  LANTERN_FIELD(StartPointName);
  LANTERN_FIELD(StartSide);
  LANTERN_FIELD(AnimController);
  LANTERN_FIELD(PlayerEvent);
}

LANTERN_REGISTER(CharacterIniter) {
  LANTERN_FIELD(_PlayerStarts);
  LANTERN_FIELD(_Scenes);
  LANTERN_OP(Init);
}

void CharacterIniter::set_resource_loader(World& w, ResourceLoader l) {
  w.attachment<ResourceLoaderSlot>().load = std::move(l);
}

std::shared_ptr<Asset> CharacterIniter::load_resource(const std::string& path) const {
  // An empty loader counts as none, so the lookup falls through to the world's content.
  if (const auto& load = world().attachment<ResourceLoaderSlot>().load) return load(path);
  Content* content = Content::of(world());
  if (!content || !content->resource_exists(path)) return nullptr;
  return content->asset(path);
}

std::shared_ptr<PlayerStart> CharacterIniter::Start() {
  // A copy made at game time 5 expires at 15, and the first call from then on runs Init again. A
  // listed entry keeps expires_ at -1 and is not chosen again here.
  if (!start || (expires_ >= 0 && world().time().time() >= expires_)) Init(previous_scene_id(world()));
  return start;
}

void CharacterIniter::Init(int prevScene) {
  const int i = index_of(_Scenes, prevScene);
  if (i >= 0 && i < static_cast<int>(_PlayerStarts.size()) && _PlayerStarts[i]) {
    start = _PlayerStarts[i];
    expires_ = -1;
  } else {
    // After a load (or from a scene with no entry): the first entry, placed
    // where the player record says; the copy lapses after 10 seconds.
    start = !_PlayerStarts.empty() && _PlayerStarts[0] ? std::make_shared<PlayerStart>(*_PlayerStarts[0])
                                                        : std::make_shared<PlayerStart>();
    expires_ = world().time().time() + 10.0;
    if (GameProgressManager* m = GameProgressManager::Manager()) {
      const PlayerSaveData& player = m->PlayerData();
      // These writes go to the copy, so the shared first entry stays as designed. A side or
      // animation set that can't be loaded leaves the first entry's own value in place.
      start->StartPointName = player.LastPoint.value_or("");
      const std::string side = player.LastSide.value_or("");
      if (!side.empty())
        if (auto s = std::dynamic_pointer_cast<PlayerSide>(load_resource("Sides/" + side))) start->StartSide = s;
      const std::string anim = player.Animator.value_or("");
      if (!anim.empty())
        if (auto a = std::dynamic_pointer_cast<AnimationSet>(load_resource("AnimControllers/" + anim))) {
          start->AnimController = a;
          log::warning("USE ANIM CONTROLLER RESOURCES: {0}", anim);
        }
    }
  }
  // Entries outlive one use, so an old point is dropped first; an empty or unmatched name then
  // leaves the handle empty.
  start->StartPoint.reset();
  if (start->StartPointName.empty()) return;
  for (MapPoint* p : world().find_objects_of_type<MapPoint>(true))
    if (p->game_object()->name() == start->StartPointName) {
      start->StartPoint.reset(p);
      break;
    }
}

void CharacterIniter::ChangeStart(int scene, std::shared_ptr<PlayerStart> newStart) {
  const int i = index_of(_Scenes, scene);
  if (i < 0) return;
  // With one entry and a scene at index 3 the list grows to four, leaving 1 and 2 null, which Init
  // treats as having no entry. An entry already in use stays until the next Init.
  if (i >= static_cast<int>(_PlayerStarts.size())) _PlayerStarts.resize(i + 1);
  _PlayerStarts[i] = std::move(newStart);
}

LANTERN_REGISTER(CharacterEventInit) {
  LANTERN_FIELD(_Scenes);
  LANTERN_FIELD(_PlayerEvents);
  LANTERN_FIELD(_PlayerEventsBefore);
  LANTERN_OP(InvokeEventBefore);
  LANTERN_OP(InvokeEvent);
}

void CharacterEventInit::raise(std::vector<Event>& events) {
  // An unlisted previous scene, or one past the end of the events, raises nothing.
  const int i = index_of(_Scenes, previous_scene_id(world()));
  if (i >= 0 && i < static_cast<int>(events.size())) events[i].invoke();
}

void CharacterEventInit::InvokeEventBefore() { raise(_PlayerEventsBefore); }
void CharacterEventInit::InvokeEvent() { raise(_PlayerEvents); }

LANTERN_REGISTER(PlayerIniterChanger) {
  LANTERN_FIELD(_Scene);
  LANTERN_FIELD(Initer);
  LANTERN_OP(ChangeStart);
}

void PlayerIniterChanger::ChangeStart(std::shared_ptr<PlayerStart> newStart) {
  if (Initer) Initer->ChangeStart(_Scene, std::move(newStart));
}

}  // namespace lantern
