/*
 * Links the parts by two shared keys, zone names and ore numbers. BucketZone supplies a name,
 * PlayerBucket keeps the last one touched, and BucketsManager shows the Bucket that carries it.
 * The ore number held by PlayerBucket chooses the pictures and is then passed to Stove.
 * PressureSystem shares no data with them and hears of the stove only through SetStove.
 */
#pragma once
// The ore furnace level: a bucket carried between zones and filled with one
// of two ores, a stove fired once both ores lie in it, and a pressure tube
// that works only with the right nozzle. Every operation is meant for
// designer-bound events; saved conditions go through ObjectProgressManager,
// whose restore events call the same operations again.
#include <memory>
#include <string>
#include <vector>

#include "cutscenes/animator_helpers.h"
#include "platform/anim/timeline.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/render/sprite.h"

namespace lantern {

// Forward declarations are enough here, since the members hold these types only through Handle or
// shared_ptr.
class Item;
class ObjectProgressManager;
class PlayerInventory;
class SideFollower;
class SoundSource;
class SpriteRenderer;
class State;
class TimelineManager;

// Names are also the stored texts.
enum class InnerState : int { Empty = 0, GreyOre = 1, BlueOre = 2, BothOres = 3, Fire = 4 };
const char* inner_state_name(InnerState s);

// Decisions are made on _InnerEnum alone; _Inner and _InnerRemember only receive its name and are
// never read back here.
class Stove : public AnimatorObject {
  LANTERN_TYPE(Stove, AnimatorObject)

 public:
  Handle<State> _Door;
  Handle<State> _Inner;
  InnerState _InnerEnum = InnerState::Empty;
  Handle<SpriteRenderer> Ores;
  // Shown for GreyOre; Ore2 stands for every other filled state, both ores included.
  std::shared_ptr<Sprite> Ore1;
  std::shared_ptr<Sprite> Ore2;
  Handle<ObjectProgressManager> _DoorsRemember;
  Handle<ObjectProgressManager> _InnerRemember;

  InnerState Inner() const { return _InnerEnum; }
  // Ore 0 (an empty bucket) adds nothing.
  void AddOre(int index);
  void SetDoors(bool isOpen);
  void TryFire();
  void SetFire();
};

class Bucket : public Component {
  LANTERN_TYPE(Bucket, Component)

 public:
  Handle<SpriteRenderer> _Ore;
  // Compared as exact text with the name given to SetBucket.
  std::string _ZoneName;

  const std::string& Zone() const { return _ZoneName; }
  void SetOre(std::shared_ptr<Sprite> newSprite);
};

class BucketsManager : public Component {
  LANTERN_TYPE(BucketsManager, Component)

 public:
  // The zone last shown; asking for it again does nothing.
  std::string Zone;
  std::vector<Handle<Bucket>> _Buckets;

  void SetBucket(std::string newZone);
  void SetOreToBuckets(std::shared_ptr<Sprite> oreSprite);
};

// Sits on a trigger area and gives its name to a PlayerBucket that enters it.
class BucketZone : public Component {
  LANTERN_TYPE(BucketZone, Component)

 public:
  std::string _Zone;
  const std::string& ZoneName() const { return _Zone; }
};

class PlayerBucket : public Component {
  LANTERN_TYPE(PlayerBucket, Component)

 public:
  // Guards the order of calls: Take works only while this is false, Check only while it is true.
  bool _IsHandled = false;
  // Where Remove will put the bucket; entering another zone replaces it.
  std::string _BucketZone;
  Handle<State> _BucketState;
  Handle<State> _OreState;
  Handle<TimelineManager> _TimelineManager;
  Handle<BucketsManager> _BucketManager;
  std::vector<Handle<SpriteRenderer>> _Ores;
  Event _AddEvent;
  Event _RemoveEvent;
  Handle<Stove> _Stove;
  // 0 means empty, 1 the first ore, and anything higher uses the second picture.
  int _OreNum = 0;
  std::shared_ptr<Sprite> _OreSprite1;
  std::shared_ptr<Sprite> _OreSprite2;
  std::vector<Handle<SideFollower>> _Followers;
  Handle<ObjectProgressManager> _ZoneRemember;
  Handle<ObjectProgressManager> _OreRemember;

  void Take();
  void Remove();
  void Check(std::shared_ptr<Timeline> removeTimeline);
  void SetOre(int newOre);
  void SetOresActive(bool active);
  void ThrowOre();
  void on_trigger_enter(Collider2D* other) override;
};

class PressureSystem : public AnimatorObject {
  LANTERN_TYPE(PressureSystem, AnimatorObject)

 public:
  Handle<State> _PressureState;
  std::shared_ptr<Item> _CorrectNozzle;
  // Null means there is no nozzle to return to the inventory on the next change.
  std::shared_ptr<Item> _CurNozzle;
  Handle<ObjectProgressManager> _NozzleSaver;
  Handle<SpriteRenderer> _NozzleImage;
  Handle<GameObject> _Door;
  Handle<State> _DoorState;
  Handle<State> _ButtonState;
  Handle<ObjectProgressManager> _ButtonSaver;
  Handle<PlayerInventory> _PlayerInventory;
  // A second animator beside the object's own; set_both writes to the two together.
  Handle<StateMachine> _TubeAnimator;

  void SetButtonRight();
  void SetButtonLeft();
  void DisableDoors();
  void EnableDoors();
  void OpenDoors();
  void CloseDoors();
  void SetStove(bool isStoveActive);
  void SetNozzle(std::shared_ptr<Item> item);
  void ChangeNozzle(std::shared_ptr<Item> item);
  void StopSwitchingNozzle();
  void awake() override;

 private:
  void set_both(const char* name, bool v);
  void press_button(bool in);
  // Looked up in awake and may stay empty, so press_button tests it.
  Handle<SoundSource> sound_;
};

}  // namespace lantern
