#pragma once
// Turns the frame's pointer state into pointer events, at the start of the
// frame (before any component's per-frame step), in this order: enter/exit,
// then for each button its press, then its release and click.
//
// What the pointer is over: the frontmost UI graphic that is a raycast target
// (canvases by sorting order, elements in draw order, later drawn in front);
// only where no UI graphic is hit, the first collider under the main camera's
// world point (in physics query order) whose object or a parent handles pointer
// events. So a press on a UI element never reaches the world behind it.
// Events go to the hit object or the nearest parent that handles them; enter
// and exit go to every object along the way, as the pointer enters and leaves
// each.
#include <array>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/pointer_events.h"

namespace lantern {

class Canvas;
class Input;

class EventSystem : public WorldSystem {
 public:
  // The world's event system, created on first use and owned by the world.
  static EventSystem& of(World& w);
  explicit EventSystem(World& w);

  GameObject* selected() const { return selected_.get(); }
  void set_selected(GameObject* o) { selected_.reset(o); }
  // What the pointer is over this frame (null for nothing), and whether it is UI.
  GameObject* hovered() const;
  bool pointer_over_ui() const { return over_ui_; }

  // Every UI graphic under the screen point, frontmost first.
  std::vector<RaycastResult> raycast_ui(Vec2 screen);
  // The same into `out`, reusing its room (the frame's own search).
  void raycast_ui(Vec2 screen, std::vector<RaycastResult>& out);
  // Every collider under the main camera's world point, in physics query order.
  std::vector<RaycastResult> raycast_world(Vec2 screen);
  void raycast_world(Vec2 screen, std::vector<RaycastResult>& out);

  void frame_begin(World&) override;

 private:
  void hover(const std::vector<GameObject*>& chain, const RaycastResult& top);
  void press(int button, GameObject* target, const RaycastResult& top);
  void release(int button, GameObject* target, const RaycastResult& top);
  bool handles_pointer(const GameObject* o);
  bool handles_pointer(const Component& c);

  World* world_;
  Input* input_;
  Handle<GameObject> selected_;
  std::vector<Handle<GameObject>> hovered_;  // hit object first, then its parents
  bool over_ui_ = false;
  std::array<PointerEventData, 3> buttons_;
  std::array<Handle<GameObject>, 3> click_target_;
  std::array<Handle<GameObject>, 3> last_press_;
  // The frame's working lists, kept so a steady frame allocates nothing.
  struct UiHit {
    RaycastResult r;
    int canvas;
  };
  std::vector<std::pair<const std::type_info*, bool>> pointer_classes_;
  std::vector<Canvas*> canvases_;
  struct DrawOrder {
    const Canvas* canvas = nullptr;
    std::vector<Graphic*> graphics;
  };
  const std::vector<Graphic*>& draw_order_of(const Canvas& cv);
  std::vector<DrawOrder> orders_;  // the first orders_used_ hold for orders_version_
  std::size_t orders_used_ = 0;
  std::uint64_t orders_version_ = 0;
  std::vector<UiHit> ui_hits_;
  std::vector<RaycastResult> ui_results_;
  std::vector<RaycastResult> world_results_;
  std::vector<Collider2D*> colliders_;
  std::vector<GameObject*> chain_;
  std::vector<Handle<GameObject>> previous_hovered_;
};

}  // namespace lantern
