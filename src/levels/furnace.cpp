/*
 * Turns bound calls into changes that are mirrored in State values, saved texts and pictures or
 * animator flags. The carried bucket learns its target zone from triggers, and its ore number
 * travels through ThrowOre to Stove::AddOre. Two different ores there make BothOres, the one
 * condition in which TryFire lights the stove. The pressure tube works apart from this, comparing
 * nozzles and trading them with the inventory. Optional handles are tested before use, so a level
 * may leave parts unset.
 */
#include "levels/furnace.h"

#include "cutscenes/timeline_manager.h"
#include "inventory/item.h"
#include "inventory/item_container.h"
#include "navigation/character_helpers.h"
#include "platform/anim/state_machine.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/render/renderers.h"
#include "platform/store/log.h"
#include "progress/object_progress.h"
#include "progress/states.h"

namespace lantern {

LANTERN_REGISTER(Stove) {
  LANTERN_FIELD(_Door);
  LANTERN_FIELD(_Inner);
  // The texts follow the numeric order of InnerState and match inner_state_name.
  LANTERN_ENUM_FIELD(_InnerEnum, {"Empty", "GreyOre", "BlueOre", "BothOres", "Fire"});
  LANTERN_FIELD(Ores);
  LANTERN_FIELD(Ore1);
  LANTERN_FIELD(Ore2);
  LANTERN_FIELD(_DoorsRemember);
  LANTERN_FIELD(_InnerRemember);
  LANTERN_OP(AddOre);
  LANTERN_OP(SetDoors);
  LANTERN_OP(TryFire);
  LANTERN_OP(SetFire);
}

LANTERN_REGISTER(Bucket) {
  LANTERN_FIELD(_Ore);
  LANTERN_FIELD(_ZoneName);
  LANTERN_OP(SetOre);
}

LANTERN_REGISTER(BucketsManager) {
  LANTERN_FIELD(Zone);
  LANTERN_FIELD(_Buckets);
  LANTERN_OP(SetBucket);
  LANTERN_OP(SetOreToBuckets);
}

LANTERN_REGISTER(BucketZone) { LANTERN_FIELD(_Zone); }

LANTERN_REGISTER(PlayerBucket) {
  LANTERN_FIELD(_IsHandled);
  LANTERN_FIELD(_BucketZone);
  LANTERN_FIELD(_BucketState);
  LANTERN_FIELD(_OreState);
  LANTERN_FIELD(_TimelineManager);
  LANTERN_FIELD(_BucketManager);
  LANTERN_FIELD(_Ores);
  LANTERN_FIELD(_AddEvent);
  LANTERN_FIELD(_RemoveEvent);
  LANTERN_FIELD(_Stove);
  LANTERN_FIELD(_OreNum);
  LANTERN_FIELD(_OreSprite1);
  LANTERN_FIELD(_OreSprite2);
  LANTERN_FIELD(_Followers);
  LANTERN_FIELD(_ZoneRemember);
  LANTERN_FIELD(_OreRemember);
  LANTERN_OP(Take);
  LANTERN_OP(Remove);
  LANTERN_OP(Check);
  LANTERN_OP(SetOre);
  LANTERN_OP(SetOresActive);
  LANTERN_OP(ThrowOre);
}

LANTERN_REGISTER(PressureSystem) {
  LANTERN_FIELD(_PressureState);
  LANTERN_FIELD(_CorrectNozzle);
  LANTERN_FIELD(_CurNozzle);
  LANTERN_FIELD(_NozzleSaver);
  LANTERN_FIELD(_NozzleImage);
  LANTERN_FIELD(_Door);
  LANTERN_FIELD(_DoorState);
  LANTERN_FIELD(_ButtonState);
  LANTERN_FIELD(_ButtonSaver);
  LANTERN_FIELD(_PlayerInventory);
  LANTERN_FIELD(_TubeAnimator);
  LANTERN_OP(SetButtonRight);
  LANTERN_OP(SetButtonLeft);
  LANTERN_OP(DisableDoors);
  LANTERN_OP(EnableDoors);
  LANTERN_OP(OpenDoors);
  LANTERN_OP(CloseDoors);
  LANTERN_OP(SetStove);
  LANTERN_OP(SetNozzle);
  LANTERN_OP(ChangeNozzle);
  LANTERN_OP(StopSwitchingNozzle);
}

const char* inner_state_name(InnerState s) {
  switch (s) {
    case InnerState::Empty: return "Empty";
    case InnerState::GreyOre: return "GreyOre";
    case InnerState::BlueOre: return "BlueOre";
    case InnerState::BothOres: return "BothOres";
    case InnerState::Fire: return "Fire";
  }
  // Reached only by a number outside the enumerators, which then reads as an empty stove.
  return "Empty";
}

namespace {

void set_state(const Handle<State>& s, const std::string& v) {
  if (s) s->SetValue(v);
}

void remember(const Handle<ObjectProgressManager>& m, const std::string& v) {
  if (m) m->SetState(v);
}

}  // namespace

// ---- Stove ----

void Stove::AddOre(int index) {
  // An empty bucket (0) carries no ore: it must not count as the other kind.
  const bool ore = index >= 1 && index <= static_cast<int>(InnerState::Fire);
  // In an empty stove ore 1 gives GreyOre; a second 1 changes nothing, while a 2 gives BothOres.
  // Once the stove holds both ores or burns, further ore leaves the state as it is. Into an empty
  // stove the index is cast directly, so 3 sets BothOres at once.
  if (ore) {
    if (_InnerEnum == InnerState::Empty) _InnerEnum = static_cast<InnerState>(index);
    else if ((_InnerEnum == InnerState::GreyOre || _InnerEnum == InnerState::BlueOre) &&
             static_cast<int>(_InnerEnum) != index)
      _InnerEnum = InnerState::BothOres;
  }
  if (_InnerEnum == InnerState::BothOres)
    if (StateMachine* a = animator()) a->set_bool("TwoOre", true);
  // An empty bucket thrown into an empty stove must not show ore inside.
  if (Ores) Ores->set_sprite(_InnerEnum == InnerState::Empty ? nullptr : _InnerEnum == InnerState::GreyOre ? Ore1 : Ore2);
  // The State and the saved text are written on every call, even when the ore changed nothing.
  const std::string name = inner_state_name(_InnerEnum);
  set_state(_Inner, name);
  remember(_InnerRemember, name);
}

void Stove::SetDoors(bool isOpen) {
  const std::string v = isOpen ? "Opened" : "Closed";
  set_state(_Door, v);
  remember(_DoorsRemember, v);
  if (StateMachine* a = animator()) a->set_bool("IsOpen", isOpen);
}

// The "Fire" animation plays with too little ore as well, but the stove's state changes only when
// both ores are in.
void Stove::TryFire() {
  if (_InnerEnum == InnerState::Fire) return;
  if (StateMachine* a = animator()) a->play("Fire");
  if (_InnerEnum == InnerState::BothOres) SetFire();
}

// Does not ask which ores are inside, so it can be called directly. For that reason it sets TwoOre
// too, which AddOre may not have done.
void Stove::SetFire() {
  _InnerEnum = InnerState::Fire;
  set_state(_Inner, "Fire");
  remember(_InnerRemember, "Fire");
  if (StateMachine* a = animator()) {
    a->set_bool("IsFire", true);
    a->set_bool("TwoOre", true);
  }
}

// ---- Buckets ----

void Bucket::SetOre(std::shared_ptr<Sprite> newSprite) {
  if (_Ore) _Ore->set_sprite(std::move(newSprite));
}

// Shows the buckets whose zone name matches exactly and hides the rest; a name that no bucket
// carries hides them all. Naming the current zone again returns early and leaves their visibility
// alone.
void BucketsManager::SetBucket(std::string newZone) {
  if (newZone == Zone) return;
  for (auto& b : _Buckets)
    if (b) b->game_object()->set_active(b->_ZoneName == newZone);
  // Moved last, because the loop above still compares against newZone.
  Zone = std::move(newZone);
}

void BucketsManager::SetOreToBuckets(std::shared_ptr<Sprite> oreSprite) {
  for (auto& b : _Buckets)
    if (b) b->SetOre(oreSprite);
}

void PlayerBucket::SetOresActive(bool active) {
  for (auto& r : _Ores)
    if (r) r->game_object()->set_active(active);
}

// Ignored while the bucket is already held. _AddEvent comes last, so its listeners find _IsHandled
// true and the zone already recorded as "Player".
void PlayerBucket::Take() {
  if (_IsHandled) return;
  SetOresActive(true);
  set_state(_BucketState, "Player");
  remember(_ZoneRemember, "Player");
  if (_BucketManager) _BucketManager->SetBucket("Player");
  _IsHandled = true;
  _AddEvent.invoke();
}

// Puts the bucket down in the last zone touched. The flag is cleared after _RemoveEvent, so the
// listeners still see the bucket as held.
void PlayerBucket::Remove() {
  if (_IsHandled) {
    SetOresActive(false);
    set_state(_BucketState, _BucketZone);
    remember(_ZoneRemember, _BucketZone);
    if (_BucketManager) _BucketManager->SetBucket(_BucketZone);
    _RemoveEvent.invoke();
  }
  _IsHandled = false;
}

// Prepares the putting down: it saves the target zone, calls the followers to their targets and
// queues the given timeline. _IsHandled stays true, and hiding the ore and showing the zone's
// bucket are left to Remove.
void PlayerBucket::Check(std::shared_ptr<Timeline> removeTimeline) {
  if (!_IsHandled) return;
  remember(_ZoneRemember, _BucketZone);
  _RemoveEvent.invoke();
  for (auto& f : _Followers)
    if (f) f->SetToTarget();
  if (_TimelineManager && removeTimeline) _TimelineManager->AddForward(std::move(removeTimeline));
  log::info("SET BACKET TARGET: {0}", _BucketZone);
}

void PlayerBucket::SetOre(int newOre) {
  _OreNum = newOre;
  const std::string text = std::to_string(newOre);
  set_state(_OreState, text);
  // Below 1 there is no picture, 1 takes the first sprite and any higher number the second. The
  // same picture goes to the carried ore and to the standing buckets, so they agree.
  std::shared_ptr<Sprite> picture = newOre < 1 ? nullptr : newOre == 1 ? _OreSprite1 : _OreSprite2;
  for (auto& r : _Ores)
    if (r) r->set_sprite(picture);
  remember(_OreRemember, text);
  if (_BucketManager) _BucketManager->SetOreToBuckets(picture);
}

void PlayerBucket::ThrowOre() {
  // The stove must get the number before SetOre(0) overwrites it; the other way round it would
  // always receive 0.
  if (_Stove) _Stove->AddOre(_OreNum);
  SetOre(0);
}

void PlayerBucket::on_trigger_enter(Collider2D* other) {
  if (!other) return;
  // Leaving a zone is not handled, so the last zone entered stays the target.
  if (auto* zone = other->game_object()->get_component<BucketZone>()) _BucketZone = zone->ZoneName();
}

// ---- Pressure tube ----

void PressureSystem::awake() { sound_.reset(game_object()->get_component<SoundSource>()); }

// The tube and this object have separate animators, and flags set here reach both so that they
// stay in step.
void PressureSystem::set_both(const char* name, bool v) {
  if (_TubeAnimator) _TubeAnimator->set_bool(name, v);
  if (StateMachine* a = animator()) a->set_bool(name, v);
}

void PressureSystem::SetNozzle(std::shared_ptr<Item> item) {
  // Nozzles are compared by asset name, so another instance of the right one also works. A null
  // item or an unset _CorrectNozzle gives "Broken".
  const bool ok = item && _CorrectNozzle && Item::SameAssetName(item.get(), _CorrectNozzle.get());
  const std::string v = ok ? "Working" : "Broken";
  set_state(_PressureState, v);
  set_both("IsBroken", !ok);
  set_both("IsNozzleChanged", true);
  if (_NozzleImage) _NozzleImage->set_sprite(item ? item->GetSprite() : nullptr);
  _CurNozzle = item;
  remember(_NozzleSaver, v);
  if (StateMachine* a = animator()) a->set_bool("IsForcunka", true);
}

void PressureSystem::ChangeNozzle(std::shared_ptr<Item> item) {
  // The tube's state is recorded before the inventory changes, because every
  // inventory change autosaves: the file then never holds one without the other.
  std::shared_ptr<Item> previous = _CurNozzle;
  // This call overwrites _CurNozzle, which is why the old nozzle was copied out above.
  SetNozzle(item);
  if (!_PlayerInventory) return;
  // A null item only gives the old nozzle back. Without an inventory the tube still changes, but
  // no item moves.
  if (previous) _PlayerInventory->AddItem(previous);
  if (item) _PlayerInventory->RemoveItem(item);
}

void PressureSystem::StopSwitchingNozzle() {
  if (StateMachine* a = animator()) a->set_bool("IsNozzleChanged", false);
}

// The flag, the State, the saved text and the animation all follow from `in`, so the two positions
// cannot disagree. The sound found in awake is unmuted on a press in either direction.
void PressureSystem::press_button(bool in) {
  set_both("IsIn", in);
  const std::string v = in ? "Horizontal" : "Vertical";
  set_state(_ButtonState, v);
  remember(_ButtonSaver, v);
  if (StateMachine* a = animator()) a->play(in ? "Button Turn Right" : "Button Turn Back");
  if (sound_) sound_->mute = false;
}

void PressureSystem::SetButtonRight() { press_button(true); }
void PressureSystem::SetButtonLeft() { press_button(false); }

void PressureSystem::OpenDoors() {
  set_state(_DoorState, "Opened");
  if (StateMachine* a = animator()) a->play("Open Door");
}

void PressureSystem::CloseDoors() {
  set_state(_DoorState, "Closed");
  if (StateMachine* a = animator()) a->play("Close Door");
}

// Switches the door object itself on, whereas OpenDoors and CloseDoors set its State and play an
// animation.
void PressureSystem::EnableDoors() {
  if (_Door) _Door->set_active(true);
}

void PressureSystem::DisableDoors() {
  if (_Door) _Door->set_active(false);
}

void PressureSystem::SetStove(bool isStoveActive) { set_both("IsStoveFire", isStoveActive); }

}  // namespace lantern
