#pragma once
// What the player taps or uses items on, and the small components around
// tap areas: the UI variant, the usable-object ring, collider switches and
// the enlargement of tap areas when a level loads.
#include <memory>
#include <vector>

#include "navigation/character_movement.h"
#include "navigation/map_point.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/pointer_events.h"

namespace lantern {

class BoxCollider2D;
class Collider2D;
class Item;
class Scene;
class StateMachine;
class StatesChecker;
class Timeline;
class TouchController;

class InteractableObject : public Component,
                           public InteractTarget,
                           public IPointerEnterHandler,
                           public IPointerExitHandler {
  LANTERN_TYPE(InteractableObject, Component)

 public:
  bool IsPointed() const override { return _isPointed; }
  MapPoint* Point() const override { return _Point.get(); }
  Event& InteractEvent() { return _InteractEvent; }

  // Whether the object accepts `item` (null: an empty hand). Identity is the
  // asset name.
  virtual bool Check(const std::shared_ptr<Item>& item);
  void Interact() override;

  void on_pointer_enter(PointerEventData& e) override;
  void on_pointer_exit(PointerEventData& e) override;

  std::shared_ptr<Item> _NecesseryItem;
  bool _isPointed = true;
  Handle<MapPoint> _Point;
  std::shared_ptr<Timeline> _TimelineAsset;
  Handle<Component> _TimelineManager;  // the scene's cut-scene queue (a TimelineQueue)
  Event _InteractEvent;
};

// A UI element that takes dropped items and answers from object progress.
// It also takes presses, so a tap on it is its own, and watches releases over
// it of presses made elsewhere: a drag from the inventory bar ends on it.
class InteractableUIStates : public Component,
                             public IPointerEnterHandler,
                             public IPointerExitHandler,
                             public IPointerDownHandler,
                             public IPointerUpHandler {
  LANTERN_TYPE(InteractableUIStates, Component)

 public:
  // The object-progress matcher on this object, found on first use.
  StatesChecker* StateChecker();
  const std::shared_ptr<Item>& CurrentItem() const { return _CurrentItem; }

  void start() override;
  void on_pointer_enter(PointerEventData& e) override;
  void on_pointer_exit(PointerEventData& e) override;
  void on_pointer_down(PointerEventData&) override {}
  void on_pointer_up(PointerEventData& e) override;
  void update() override;

  Handle<TouchController> _TouchController;
  Event _ClickEvent;  // the event chosen at the last release

 private:
  void released();
  Handle<StatesChecker> _StateChecker;
  std::shared_ptr<Item> _CurrentItem;
  std::int64_t released_frame_ = -1;
};

// Follows the pointer in the world and shows a ring over usable objects.
class DraggableObject : public Component {
  LANTERN_TYPE(DraggableObject, Component)

 public:
  void SetDraggable(bool draggable) { isDraggable = draggable; }
  int Point() const { return point; }
  bool IsShow() const { return isShow; }

  void update() override;
  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;

  Handle<StateMachine> koloAnimator;
  bool isDraggable = false;

 private:
  bool counts(Collider2D* other) const;
  void hide();

  int point = 0;
  bool isShow = false;
  // The contacts `point` counts, so a contact is subtracted only if it was added.
  std::vector<Handle<Collider2D>> counted_;
};

// Switches every collider on and below its object with `_State`.
class ColliderManager : public Component {
  LANTERN_TYPE(ColliderManager, Component)

 public:
  void SetState(bool state) { _State = state; }
  void start() override;
  void update() override;

  bool _State = true;

 private:
  bool _PrevState = false;
  std::vector<Handle<Collider2D>> _Colliders;
};

// Keeps its object's box colliders at their designed size.
class NoColliderChange : public Component {
  LANTERN_TYPE(NoColliderChange, Component)
};

// Enlarges small tap areas when a level (not the menu) loads.
class BoxColliderResizer : public Component {
  LANTERN_TYPE(BoxColliderResizer, Component)

 public:
  // The factor for a box side of `size` world units.
  static float Factor(float size);
  // Enlarges every box collider of the loaded scenes, unless the scene id is 0 or less.
  void Resize(int sceneId);

  void on_enable() override;
  void on_disable() override;

 private:
  int listener_ = 0;
};

}  // namespace lantern
