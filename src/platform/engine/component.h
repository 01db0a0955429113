#pragma once
// A behaviour attached to a GameObject. The world calls the hooks below in the
// order the game relies on:
//   awake (once, when the object is first active) -> on_enable -> start (once,
//   before the first update) -> fixed_update / update / late_update while
//   enabled and active -> on_disable -> on_destroy.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/engine/object.h"
#include "platform/engine/reflect.h"
#include "platform/engine/routine.h"

namespace lantern {

class GameObject;
class World;
class Collider2D;
struct PointerEventData;

class Component : public Object {
  LANTERN_TYPE(Component, Object)

 public:
  Component();
  ~Component() override;
  Component(const Component& o);
  Component& operator=(const Component&) = delete;

  GameObject* game_object() const { return owner_; }
  World& world() const { return *world_; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  // Enabled and on an object that is active in the hierarchy.
  bool is_active_and_enabled() const;
  // Between its on_enable and its on_disable: the state in which a component
  // may receive notifications (contacts, pointer events).
  bool is_live() const { return live_ && !destroying_; }
  // Set once the world has begun tearing this component down.
  bool is_destroying() const { return destroying_; }

  // For a component the game keeps one of per world across scene loads: the
  // first to wake takes the slot and its object outlives scene loads; a later
  // copy (its scene loaded again) destroys its own object. True for the one kept.
  bool keep_first_across_scenes(HandleBase& slot);

  // Timed routines. A routine runs until its first wait right away.
  RoutineHandle start_routine(Routine r);
  void stop_routine(const RoutineHandle& h);
  void stop_all_routines();

  // Delayed call of a designer operation of this component by name.
  void invoke(std::string_view operation, float delay_seconds);
  void cancel_invoke();
  bool is_invoking() const;

  // Hooks, overridden by behaviours.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixed_update() {}
  virtual void late_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_trigger_enter(Collider2D* other) {}
  virtual void on_trigger_stay(Collider2D* other) {}
  virtual void on_trigger_exit(Collider2D* other) {}

  // Which of update/fixed_update/late_update this type overrides, so the
  // world only visits components that do work each step.
  enum Phase : std::uint8_t { kUpdate = 1, kFixed = 2, kLate = 4 };
  std::uint8_t phases() const { return phases_; }

 private:
  friend class GameObject;
  friend class World;
  friend class RoutineScheduler;
  // Hot fields first: the per-step pass reads them next to the vtable pointer.
  World* world_ = nullptr;  // cached from the owner
  bool started_ = false;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // counted as enabled by the world (on_enable ran)
  bool destroying_ = false;
  std::uint8_t phases_ = 0;
  GameObject* owner_ = nullptr;
  std::int32_t slot_[3] = {-1, -1, -1};
  // The world's list of components of this type, and the place in it.
  std::int32_t kind_list_ = -1;
  std::int32_t kind_slot_ = -1;
  // Place in the world's hierarchy order (scenes, then depth first), valid
  // while the world's numbering is current.
  std::uint32_t order_ = 0;
  // The routines it started that the scheduler still holds.
  RoutineEntry* routines_ = nullptr;
};

// True for a component class that declares its own registry entry, so that
// the registry's type of an instance tells whether it is a T.
template <class T>
concept RegisteredComponent = std::is_base_of_v<Component, T> && requires { &T::type; } &&
                              std::is_same_v<decltype(&T::type), const TypeInfo& (T::*)() const>;

}  // namespace lantern
