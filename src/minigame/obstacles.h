#pragma once
// What the piece meets in a run: hedgehogs that die to a shot, spikes and
// cubes that move out of step, a shutter that closes and a hatch that opens
// once.
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {
class Collider2D;
class StateMachine;
}  // namespace lantern

namespace lantern::Main {

class EzhHeadConroller : public Component {
  LANTERN_TYPE(EzhHeadConroller, Component)

 public:
  Event onTriggerEnter;  // raised with the contacting collider
  void on_trigger_enter(Collider2D* other) override;
};

// Sets a bool on its state machine after a random 0-2 s, so identical
// obstacles do not move in step.
class DelayedMover : public Component {
  LANTERN_TYPE(DelayedMover, Component)

 public:
  Handle<StateMachine> anim;
  void start() override;

 protected:
  virtual const char* parameter() const = 0;
  // Called after the delay when no state machine is there.
  virtual void missing_machine() {}

 private:
  Routine StartMoving();
};

class EzhMainController : public DelayedMover {
  LANTERN_TYPE(EzhMainController, DelayedMover)

 public:
  Handle<GameObject> liveEzh, desthEzh;
  Handle<EzhHeadConroller> onTriggerEnterEvent;

  EzhMainController() = default;
  // A copy listens to its own head once awake, never to the original's.
  EzhMainController(const EzhMainController& o)
      : DelayedMover(o), liveEzh(o.liveEzh), desthEzh(o.desthEzh), onTriggerEnterEvent(o.onTriggerEnterEvent) {}

  void HeadContact(Collider2D* other);
  void awake() override;
  void on_destroy() override;

 protected:
  const char* parameter() const override { return "Moving"; }
  void missing_machine() override;

 private:
  int listener_ = 0;
  Handle<EzhHeadConroller> listened_;
};

class PikiController : public DelayedMover {
  LANTERN_TYPE(PikiController, DelayedMover)

 protected:
  const char* parameter() const override { return "Mooving"; }
};

class CubeController : public DelayedMover {
  LANTERN_TYPE(CubeController, DelayedMover)

 protected:
  const char* parameter() const override { return "Move"; }
};

class ZatvorController : public Component {
  LANTERN_TYPE(ZatvorController, Component)

 public:
  Handle<GameObject> wall;
  Handle<StateMachine> animator;
  bool open = false;

  void awake() override;
  void on_trigger_enter(Collider2D* other) override;
};

class LucControl : public Component {
  LANTERN_TYPE(LucControl, Component)

 public:
  Handle<StateMachine> animator;
  bool open = false;

  void on_trigger_enter(Collider2D* other) override;
};

}  // namespace lantern::Main
