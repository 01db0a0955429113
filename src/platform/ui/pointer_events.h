#pragma once
// What the event system tells components about the pointer. A component
// takes part by also deriving from the handler interfaces it cares about; the
// same interfaces serve UI elements and objects with colliders.
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace lantern {

class GameObject;
class Graphic;
class Collider2D;

// One thing under a screen point: a UI graphic or a collider in the world.
struct RaycastResult {
  GameObject* object = nullptr;
  Graphic* graphic = nullptr;     // UI hits
  Collider2D* collider = nullptr; // world hits
  int sorting_order = 0;          // UI: the canvas's order
  int depth = 0;                  // UI: draw position within the canvas (higher draws later)
  Vec2 screen_position;
  Vec3 world_position;            // world hits: the point under the pointer
  bool is_ui() const { return graphic != nullptr; }
};

struct PointerEventData {
  int button = 0;  // 0 primary, 1 secondary, 2 middle
  Vec2 position;
  Vec2 press_position;
  Handle<GameObject> pointer_enter;  // what the pointer is over
  Handle<GameObject> pointer_press;  // what took the press
  RaycastResult current_raycast;
  RaycastResult press_raycast;
  double click_time = 0;  // real time of the last press
  int click_count = 0;    // presses in quick succession on the same object
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void on_pointer_enter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void on_pointer_exit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void on_pointer_down(PointerEventData& e) = 0;
};
// Sent to the object that took the press, wherever the pointer is released.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void on_pointer_up(PointerEventData& e) = 0;
};
// A press and a release over the same object.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void on_pointer_click(PointerEventData& e) = 0;
};

}  // namespace lantern
