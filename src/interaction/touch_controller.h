#pragma once
// Pointer routing: the release of the primary pointer becomes a walk to the
// tapped ground, a walk to an interactive object that then uses it (with the
// dragged inventory item, if any), or the end of a drag. Switching the
// component off is the game's input lock; it provides itself as the scene's
// pointer routing from its creation to its destruction.
#include <memory>
#include <vector>

#include "contracts/pointer_routing.h"
#include "inventory/item_drag.h"
#include "navigation/point_system.h"
#include "platform/engine/component.h"
#include "platform/engine/services.h"
#include "platform/physics/physics_world.h"

namespace lantern {

class Camera;
class CharacterMovement;
class GameEvent;
class InteractableObject;
class InventoryState;
class Item;
class UIItem;

class TouchController : public ItemDrag, public PointerRouting {
  LANTERN_TYPE(TouchController, ItemDrag)

 public:
  using PathPtr = PointSystem::PathPtr;

  Component* routing_component() override { return this; }

  void awake() override;
  void start() override;
  void update() override;
  void on_disable() override;
  void on_destroy() override { routing_token_.reset(); }

  // The icon being dragged, or null.
  UIItem* GetDraggingItem() const override;
  // Registers the icon whose press starts a drag. An icon still registered
  // from a drag no release ended is shown again first.
  void SetDraggingItem(UIItem* icon) override;
  std::shared_ptr<Item> DraggedItem() const;
  void StopDraggingItem();
  bool IsDraggingItem() const;
  bool IsUIElementSelected();
  bool IsWithinScreenBounds(Vec2 screenPosition) const;
  std::vector<RaycastHit2D> InteractableObjectHits(Vec3 mousePos);
  bool HasInteractableObject(Vec3 mousePos) { return !InteractableObjectHits(mousePos).empty(); }
  bool HasMouseClickComponent(Vec3 mousePos);
  InteractableObject* GetInteractableTarget(const std::vector<RaycastHit2D>& collisions);
  void CheckCollisions(const std::vector<RaycastHit2D>& collisions);
  void HandleInteractableObject(Vec3 mousePos) { CheckCollisions(InteractableObjectHits(mousePos)); }
  void HandleMovingCharacter(Vec3 mousePos);

  // The walking character: the designer's, else the first in the scenes.
  CharacterMovement* Character();
  PointSystem* Points() const { return _PointSystem.get(); }
  InventoryState* Inventory() const;

  // Designer fields.
  std::shared_ptr<GameEvent> moveEvent;
  Handle<CharacterMovement> _CharacterMovement;
  Handle<PointSystem> _PointSystem;
  Handle<Camera> _Cam;
  Handle<UIItem> DraggingItem;
  Handle<InventoryState> _InventoryState;

 private:
  PathPtr ApproachPath(InteractableObject* object);
  Camera* camera();
  MemberToken routing_token_;
};

}  // namespace lantern
