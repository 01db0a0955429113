#pragma once
// Where the character starts in a scene: one start entry per scene it may
// come from, or one rebuilt from the player record after a load.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "navigation/map_point.h"
#include "platform/anim/animation_set.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class PlayerStart : public Asset {
  LANTERN_TYPE(PlayerStart, Asset)

 public:
  std::string StartPointName;
  std::shared_ptr<PlayerSide> StartSide;
  std::shared_ptr<AnimationSet> AnimController;
  Event PlayerEvent;
  // Resolved from StartPointName at run time.
  Handle<MapPoint> StartPoint;
};

class CharacterIniter : public Component {
  LANTERN_TYPE(CharacterIniter, Component)

 public:
  // The entry in use; chosen again by the previous scene when there is none
  // or the copy made for a load has expired.
  std::shared_ptr<PlayerStart> Start();
  void Init(int prevScene);
  void ChangeStart(int scene, std::shared_ptr<PlayerStart> newStart);

  std::vector<std::shared_ptr<PlayerStart>> _PlayerStarts;
  std::vector<int> _Scenes;

  // Resource lookups ("Sides/Left") go to the world's content; a loader set
  // for the world takes its place, as tests do. Null goes back.
  using ResourceLoader = std::function<std::shared_ptr<Asset>(const std::string& path)>;
  static void set_resource_loader(World& w, ResourceLoader loader);
  std::shared_ptr<Asset> load_resource(const std::string& path) const;

 private:
  std::shared_ptr<PlayerStart> start;
  double expires_ = -1;  // game time the copied entry lapses; -1: never
};

// Designer-bound events raised around the start-up placement, chosen by the
// previous scene.
class CharacterEventInit : public Component {
  LANTERN_TYPE(CharacterEventInit, Component)

 public:
  void InvokeEventBefore();
  void InvokeEvent();

  std::vector<int> _Scenes;
  std::vector<Event> _PlayerEvents;
  std::vector<Event> _PlayerEventsBefore;

 private:
  void raise(std::vector<Event>& events);
};

class PlayerIniterChanger : public Component {
  LANTERN_TYPE(PlayerIniterChanger, Component)

 public:
  void ChangeStart(std::shared_ptr<PlayerStart> newStart);

  int _Scene = 0;
  Handle<CharacterIniter> Initer;
};

// The previous scene id as scene switching reports it.
int previous_scene_id(const World& world);

}  // namespace lantern
