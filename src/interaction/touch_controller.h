#pragma once
// Pointer routing: the release of the primary pointer becomes a walk to the
// tapped ground, a walk to an interactive object that then uses it (with the
// dragged inventory item, if any), or the end of a drag. Switching the
// component off is the game's input lock.
#include <memory>
#include <vector>

#include "interaction/links.h"
#include "navigation/point_system.h"
#include "platform/engine/component.h"
#include "platform/physics/physics_world.h"

namespace lantern {

class Camera;
class GameEvent;
class InteractableObject;
class InventoryState;
class Item;
class UIItem;

class TouchController : public Component, public PointerRouting {
  LANTERN_TYPE(TouchController, Component)

 public:
  using PathPtr = CharacterMovementLink::PathPtr;

  void start() override;
  void update() override;
  void on_disable() override;

  // The icon being dragged, or null.
  UIItem* GetDraggingItem() const { return DraggingItem.get(); }
  // Registers the icon whose press starts a drag. An icon still registered
  // from a drag no release ended is shown again first.
  void SetDraggingItem(UIItem* icon);
  std::shared_ptr<Item> DraggedItem() const;
  void StopDraggingItem();
  bool IsDraggingItem() const { return DraggingItem.get() != nullptr; }
  bool IsUIElementSelected();
  bool IsWithinScreenBounds(Vec2 screenPosition) const;
  std::vector<RaycastHit2D> InteractableObjectHits(Vec3 mousePos);
  bool HasInteractableObject(Vec3 mousePos) { return !InteractableObjectHits(mousePos).empty(); }
  bool HasMouseClickComponent(Vec3 mousePos);
  InteractableObject* GetInteractableTarget(const std::vector<RaycastHit2D>& collisions);
  void CheckCollisions(const std::vector<RaycastHit2D>& collisions);
  void HandleInteractableObject(Vec3 mousePos) { CheckCollisions(InteractableObjectHits(mousePos)); }
  void HandleMovingCharacter(Vec3 mousePos);

  CharacterMovementLink* Character();
  PointSystem* Points() const { return _PointSystem.get(); }
  InventoryState* Inventory() const { return _InventoryState.get(); }

  // Designer fields.
  std::shared_ptr<GameEvent> moveEvent;
  Handle<Component> _CharacterMovement;  // CharacterMovement, or a stand-in offering CharacterMovementLink
  Handle<PointSystem> _PointSystem;
  Handle<Camera> _Cam;
  Handle<UIItem> DraggingItem;
  Handle<InventoryState> _InventoryState;

 private:
  PathPtr ApproachPath(InteractableObject* object);
  Camera* camera();
  CharacterMovementAdapter character_;
};

}  // namespace lantern
