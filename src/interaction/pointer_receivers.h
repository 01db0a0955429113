#pragma once
// Small pointer components designers place: the desktop cursor, per-object
// tap receivers, a UI press watcher, keyboard shortcuts, a dwell timer, the
// image that carries a dragged item and a click counter.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/render/sprite.h"
#include "platform/ui/pointer_events.h"

namespace lantern {

class Image;
class TouchController;

enum class CursorState : std::int32_t { Normal = 0, Click = 1, TimeLine = 2, TimeLineClick = 3, Interactive = 4 };

class SetCursor : public Component {
  LANTERN_TYPE(SetCursor, Component)

 public:
  bool IsCanTouch() const { return isCanTouch_; }
  void SetIsCanTouch(bool v) { isCanTouch_ = v; }
  bool IsMouseOnInteractive() const { return isMouseOnInteractive_; }
  void SetIsMouseOnInteractive(bool v) { isMouseOnInteractive_ = v; }

  void start() override;
  void update() override;
  // Back to the system arrow, so a hand shown over a control does not stay
  // on into a scene without a cursor of its own.
  void on_disable() override;

  std::shared_ptr<Texture> cursorTexture;
  std::shared_ptr<Texture> clickTexture;
  std::shared_ptr<Texture> onTimeLine;
  std::shared_ptr<Texture> onTimeLineClick;
  std::shared_ptr<Texture> onInteractive;
  CursorState cursorState = CursorState::Normal;

 private:
  void show(const std::shared_ptr<Texture>& t, CursorState s);
  // Whether the pointer is over a usable button or an interactive object,
  // whether or not anything signalled it.
  bool over_interactive() const;
  bool isCanTouch_ = true;
  bool isMouseOnInteractive_ = false;
  bool isClicked = false;
};

// Taps on touch screens, hit-tested against this object's collider.
class TouchClick : public Component {
  LANTERN_TYPE(TouchClick, Component)

 public:
  void update() override;

  Event onTouch;
  Event unToch;
  float invokeRate = 5;
  bool unlimitedInvokeRate = false;
  bool executeOnce = true;

 private:
  bool hits(Vec2 screen) const;
  void maybe_raise();
  bool isTouching = false;
  bool hasInvoked = false;
  float nextInvokeTime = 0;
  int finger_ = -1;  // the touch that began on the object
};

class MouseClick : public Component, public IPointerDownHandler {
  LANTERN_TYPE(MouseClick, Component)

 public:
  void ClickRemote() { onEven.invoke(); }
  void on_pointer_down(PointerEventData& e) override;

  Event onEven;
};

// Counts clicks and calls back on every TargetCount-th one.
class ClickCounter {
 public:
  explicit ClickCounter(int targetCount) : TargetCount(targetCount) {}
  void Click();
  int Count() const { return count_; }

  const int TargetCount;
  std::function<void()> OnTargetCountReached;

 private:
  int count_ = 0;
};

class KeyboardChecker : public Component {
  LANTERN_TYPE(KeyboardChecker, Component)

 public:
  void update() override;

  std::vector<std::string> _KeysCheck;
  std::vector<Event> _PressedEvents;  // entry i goes with _KeysCheck[i]
};

class PressChecker : public Component, public IPointerDownHandler, public IPointerUpHandler {
  LANTERN_TYPE(PressChecker, Component)

 public:
  void start() override;
  void on_pointer_down(PointerEventData& e) override;
  void on_pointer_up(PointerEventData& e) override;
  bool IsClicked() const { return _isClicked; }

  Event _OnPress;
  Event _OnUp;
  Handle<TouchController> _touchController;

 private:
  bool routing_on() const;
  bool _isClicked = false;
};

// Raises its event every _AfkTime seconds the character stays in the area.
class StayCheck_3 : public Component {
  LANTERN_TYPE(StayCheck_3, Component)

 public:
  void update() override;
  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;

  float _AfkTime = 0;
  Event _Event;

 private:
  float _LastTime = 0;
  bool _IsCheck = false;
};

// The UI image that carries the dragged item under the pointer.
class FollowerImage : public Component {
  LANTERN_TYPE(FollowerImage, Component)

 public:
  void start() override;
  void update() override;

  Handle<TouchController> _TouchController;
  Handle<Image> _Image;
  Event onDgarOn;
  Event onDragOff;
};

class MouseFollower : public Component {
  LANTERN_TYPE(MouseFollower, Component)

 public:
  void on_enable() override;
  void update() override;

 private:
  Handle<GameObject> _transform;
};

class MouseFollowerScaler : public Component, public IPointerEnterHandler, public IPointerExitHandler {
  LANTERN_TYPE(MouseFollowerScaler, Component)

 public:
  void on_pointer_enter(PointerEventData& e) override;
  void on_pointer_exit(PointerEventData& e) override;

  Handle<MouseFollower> _follower;
  float _scale = 1;
};

// True when the collider belongs to the walking character.
bool is_character_collider(Collider2D* c);

}  // namespace lantern
