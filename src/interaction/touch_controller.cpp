/*
 * Turns a release of the primary pointer into one outcome: a dropped UI selection, the use of an
 * interactive object, the end of a drag or a walk over the ground. update() filters the release
 * and picks the branch. CheckCollisions and HandleMovingCharacter then fetch a path from the point
 * system and pass it to the walking character. The registered drag icon links this code to the
 * inventory bar: UIItem sets it on a press, object checks read its item, and StopDraggingItem
 * makes it visible again.
 */
#include "interaction/touch_controller.h"

#include "core/event_channels.h"
#include "core/game_progress_manager.h"
#include "interaction/interactable_object.h"
#include "interaction/pointer_receivers.h"
#include "inventory/inventory_bar.h"
#include "platform/engine/screen.h"
#include "navigation/character_movement.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/store/log.h"
#include "platform/ui/camera.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input.h"

namespace lantern {

LANTERN_REGISTER(TouchController) {
  LANTERN_FIELD(moveEvent);
  LANTERN_FIELD(_CharacterMovement);
  LANTERN_FIELD(_PointSystem);
  LANTERN_FIELD(_Cam);
  LANTERN_FIELD(_InventoryState);
  LANTERN_OP(StopDraggingItem);
}

void TouchController::awake() { routing_token_ = world().provide<PointerRouting>(this); }

void TouchController::start() {
  // The camera is looked up afresh even if a designer set one, while the point system and
  // inventory state are searched for only when unset.
  _Cam.reset(Camera::main(world()));
  if (!_PointSystem) _PointSystem.reset(world().find_object_of_type<PointSystem>());
  if (!_InventoryState) _InventoryState.reset(world().find_object_of_type<InventoryState>());
  Character();
}

// The lookup is repeated while the handle is empty, so a main camera that turns up after start()
// is still found. The result can be null.
Camera* TouchController::camera() {
  if (!_Cam) _Cam.reset(Camera::main(world()));
  return _Cam.get();
}

UIItem* TouchController::GetDraggingItem() const { return DraggingItem.get(); }
bool TouchController::IsDraggingItem() const { return DraggingItem.get() != nullptr; }
InventoryState* TouchController::Inventory() const { return _InventoryState.get(); }

CharacterMovement* TouchController::Character() {
  if (!_CharacterMovement) _CharacterMovement.reset(world().find_object_of_type<CharacterMovement>());
  return _CharacterMovement.get();
}

void TouchController::update() {
  Input& in = Input::of(world());
  if (!in.button_up(0)) return;
  GameProgressManager* gpm = GameProgressManager::Manager();
  const Vec2 screen = in.pointer_position();
  // A release refused here does not end a drag: the icon stays registered until a later release,
  // another icon's press or on_disable() restores it.
  if (!gpm || !gpm->IsTouch || gpm->IsLoading || !IsWithinScreenBounds(screen)) return;
  Camera* cam = camera();
  if (!cam) return;
  Vec3 mousePos = cam->screen_to_world_point({screen.x, screen.y, 0});
  mousePos.z = cam->game_object()->position().z;

  // Without a drag, a tap made while a "UI" object is selected only clears that selection. During
  // a drag the release has to go on, so that the item can be used or put back.
  if (IsUIElementSelected() && !IsDraggingItem()) {
    EventSystem::of(world()).set_selected(nullptr);
    return;
  }
  // An open bar or a MouseClick collider under the pointer rules out both objects and ground. A
  // dragged item released there just returns to its icon.
  const bool barOpen = _InventoryState && _InventoryState->IsActive();
  const bool mouseClick = HasMouseClickComponent(mousePos);
  if (!mouseClick && !barOpen) {
    auto hits = InteractableObjectHits(mousePos);
    if (!hits.empty()) {
      CheckCollisions(hits);
      return;
    }
  }
  if (IsDraggingItem()) {
    StopDraggingItem();
    return;
  }
  // Ground walking also requires an inventory state to be present, unlike the object branch above.
  if (_InventoryState && !barOpen && !mouseClick) HandleMovingCharacter(mousePos);
}

// Locking input in the middle of a drag would otherwise leave the icon transparent, since no
// release is handled while the component is off.
void TouchController::on_disable() { StopDraggingItem(); }

void TouchController::SetDraggingItem(UIItem* icon) {
  UIItem* previous = DraggingItem.get();
  // UIItem hides itself before it registers, so showing the same icon again here would undo that.
  if (previous && previous != icon) previous->Appear();
  DraggingItem.reset(icon);
}

std::shared_ptr<Item> TouchController::DraggedItem() const {
  UIItem* icon = DraggingItem.get();
  return icon ? icon->GetItem() : nullptr;
}

void TouchController::StopDraggingItem() {
  // The icon is shown before the handle is cleared, as the handle is the only way to reach it
  // here. Without a drag this does nothing.
  if (UIItem* icon = DraggingItem.get()) icon->Appear();
  DraggingItem.reset();
}

bool TouchController::IsUIElementSelected() {
  GameObject* selected = EventSystem::of(world()).selected();
  return selected && selected->compare_tag("UI");
}

bool TouchController::IsWithinScreenBounds(Vec2 p) const {
  const Screen& s = Screen::of(world());
  // Zero is inside and the size itself outside: at width 800, x = 799.5 passes and x = 800 does
  // not.
  return p.x >= 0 && p.x < static_cast<float>(s.width()) && p.y >= 0 && p.y < static_cast<float>(s.height());
}

// The order of raycast_all is kept, and it matters: GetInteractableTarget takes the first match,
// and a wrong move goes towards the first hit.
std::vector<RaycastHit2D> TouchController::InteractableObjectHits(Vec3 mousePos) {
  std::vector<RaycastHit2D> out;
  for (const RaycastHit2D& h : PhysicsWorld::of(world()).raycast_all(mousePos.xy(), {0, 0}, 100))
    if (h.collider && h.collider->game_object()->get_component<InteractableObject>()) out.push_back(h);
  return out;
}

bool TouchController::HasMouseClickComponent(Vec3 mousePos) {
  for (const RaycastHit2D& h : PhysicsWorld::of(world()).raycast_all(mousePos.xy(), {0, 0}, 100))
    if (h.collider && h.collider->game_object()->get_component<MouseClick>()) return true;
  return false;
}

InteractableObject* TouchController::GetInteractableTarget(const std::vector<RaycastHit2D>& collisions) {
  // Null without a drag; Check receives it as it is and decides whether the object accepts a bare
  // tap.
  const std::shared_ptr<Item> item = DraggedItem();
  for (const RaycastHit2D& h : collisions) {
    if (!h.collider) continue;
    GameObject* o = h.collider->game_object();
    if (!o->compare_tag("Interactable")) continue;
    auto* io = o->get_component<InteractableObject>();
    if (io && io->Check(item)) return io;
  }
  return nullptr;
}

TouchController::PathPtr TouchController::ApproachPath(InteractableObject* object) {
  CharacterMovement* walker = Character();
  PointSystem* points = _PointSystem.get();
  if (!walker || !points) return std::make_shared<PathCharackter::Path>();
  MapPoint* current = walker->CurrentPoint();
  if (object->IsPointed()) {
    PathPtr path = points->GetPath(current, walker->PrevPoint(), object->Point());
    if (path && !path->empty()) return path;
  }
  // An object without a point, or one that cannot be reached, gets a path from the current point
  // to itself, so the character acts from where it stands.
  return points->GetPath(current, current);
}

void TouchController::CheckCollisions(const std::vector<RaycastHit2D>& collisions) {
  GameProgressManager* gpm = GameProgressManager::Manager();
  // While the inventory is blocked, an item dropped on an object is neither used nor answered with
  // a wrong move, but its drag still ends below.
  if (!(gpm && gpm->IsBlockInventar && IsDraggingItem())) {
    CharacterMovement* walker = Character();
    if (InteractableObject* target = GetInteractableTarget(collisions)) {
      // A scene without a walking character uses the object where it is, as
      // a walk without a path does.
      if (walker) walker->MoveAndInteract(ApproachPath(target), target);
      else target->Interact();
    } else if (!collisions.empty()) {
      log::info("Touch Controller -> No Targer. CheckCollisions wrong");
      // Hits passed in must have a collider on the first entry; InteractableObjectHits guarantees
      // this by filtering.
      auto* first = collisions.front().collider->game_object()->get_component<InteractableObject>();
      if (walker && first) walker->MoveWrong(ApproachPath(first));
    }
  }
  // This comes last because GetInteractableTarget reads the dragged item.
  StopDraggingItem();
}

void TouchController::HandleMovingCharacter(Vec3 mousePos) {
  CharacterMovement* walker = Character();
  PointSystem* points = _PointSystem.get();
  if (!walker || !points) return;
  MapPoint* goal = points->GetNearestPoint(mousePos.xy());
  PathPtr path = points->GetPath(walker->CurrentPoint(), walker->PrevPoint(), goal);
  // A missing path or a paused character drops the tap silently, without the wrong move used
  // below.
  if (!path || path->empty() || walker->IsPaused()) return;
  // The search ends at the nearest point it can reach; a walk there would
  // not be what was asked for, so the tap is refused where the character stands.
  if (goal && path->LastPoint() != goal) {
    log::info("Touch Controller -> No path to {0}", text_of(goal));
    walker->MoveWrong(nullptr);
    return;
  }
  std::string text;
  for (auto& p : *path->Points()) text += (text.empty() ? "" : " -> ") + text_of(p.get());
  log::info("Touch Controller -> Path: {0}", text);
  walker->Move(path);
  // Raised only for a walk that was really ordered, not for refused taps or walks to objects.
  if (moveEvent) moveEvent->Invoke();
}

}  // namespace lantern
