#pragma once
// The bathyscaphe level: a craft that travels between stops along ropes. At a
// stop a panel picks one of the stop's ropes; that rope comes alive in physics
// and is drawn to the craft's hook, and its travel clip carries the craft to
// the next stop. The stop's name and the rope number are published as State
// values for the level's progress objects, which restore through the initer.
#include <memory>
#include <string>
#include <vector>

#include "cutscenes/animator_helpers.h"
#include "platform/anim/timeline.h"
#include "platform/engine/component.h"

namespace lantern {

class Rigidbody2D;
class State;
class TimelineManager;

// One segment: in physics only while attractive.
class RopePart_19 : public Component {
  LANTERN_TYPE(RopePart_19, Component)

 public:
  bool _isAttractive = false;  // the starting value
  Handle<Rigidbody2D> _Rigidbody;

  bool IsAttractive() const { return _isAttractive; }
  void SetIsAttractive(bool v);
  Rigidbody2D* body() const { return _Rigidbody.get(); }

  void awake() override;
  void start() override;

 private:
  // The level settles before the ropes come alive.
  Routine settle();
};

class Rope_19 : public Component {
  LANTERN_TYPE(Rope_19, Component)

 public:
  std::vector<Handle<RopePart_19>> _Parts;
  bool _isAttractive = false;

  bool IsAttractive() const { return _isAttractive; }
  void SetIsAttractive(bool v);

  // Every segment below the rope, inactive ones too.
  void awake() override;
};

// The hook: pulls the nearest live segment in its area, harder the farther.
class RopeTaker_19 : public Component {
  LANTERN_TYPE(RopeTaker_19, Component)

 public:
  float _AttractPower = 1;
  Handle<Rigidbody2D> _Rigidbody;
  std::vector<Handle<RopePart_19>> _AttractObjects;

  void awake() override;
  void update() override;
  void fixed_update() override;
  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;
};

class Point_19 : public Component {
  LANTERN_TYPE(Point_19, Component)

 public:
  std::string _Name;
  std::vector<Handle<Rope_19>> _Ropes;
  std::vector<std::shared_ptr<Timeline>> _RopeClips;  // parallel to _Ropes

  struct RopeInfo {
    Rope_19* rope = nullptr;
    std::shared_ptr<Timeline> clip;  // null when the stop lists none for the rope
  };

  const std::string& Name() const { return _Name; }
  const std::vector<Handle<Rope_19>>& Ropes() const { return _Ropes; }
  const std::vector<std::shared_ptr<Timeline>>& RopeClips() const { return _RopeClips; }
  // Exactly rope `ropeId` becomes attractive (none for an id outside the list).
  void AttractToRope(int ropeId);
  // The rope's index in this stop's list, -1 when it is not listed.
  int GetRopeId(const Rope_19* rope) const;
  // Empty for an id outside the list.
  RopeInfo GetRopeInfo(int ropeId) const;
};

// The remote-control panel.
class BatiskafController_19 : public AnimatorObject {
  LANTERN_TYPE(BatiskafController_19, AnimatorObject)

 public:
  int Rope = 0;
  bool IsAppear = false;
  bool IsDisappear = false;

  void SetRope(int ropeId);
  void Appear();
  void Disappear();
  // The panel's animations call this when they end.
  void Animated();
};

class Batiskaf_19 : public AnimatorObject {
  LANTERN_TYPE(Batiskaf_19, AnimatorObject)

 public:
  Handle<Rope_19> CurrentRope;
  Handle<BatiskafController_19> _Remote;
  Handle<TimelineManager> _TimelineManager;
  Handle<State> _BatiskafState;
  Handle<State> _RopeState;
  Handle<Point_19> _CurrentPoint;
  std::shared_ptr<Timeline> _RopeTimeline;
  int _CurrentRopeId = 0;

  int CurrentRopeId() const { return _CurrentRopeId; }
  void SetCurrentRopeId(int id) { _CurrentRopeId = id; }

  void SetToPoint(Point_19* point);
  // At a stop an id outside the stop's ropes is taken as 0; before any stop
  // only the number (0..2, else 0) is recorded.
  void SetRope(int ropeId);
  // Refused with a warning while the chosen rope has no travel clip.
  void Go();
  void ArriveTo(Point_19* point);
  // The State values for the stop and the rope as they are now.
  void Publish();

  void start() override;
};

// Restores the craft after a load; the rope waits until the stop is known.
class BatiskafIniter_19 : public Component {
  LANTERN_TYPE(BatiskafIniter_19, Component)

 public:
  Handle<Batiskaf_19> _Batiskaf;
  Handle<BatiskafController_19> _Remote;
  bool _IsPointInited = false;

  void InitPoint(Point_19* point);
  void InitRope(int ropeId);

  void awake() override;

 private:
  Routine rope_after_point(int ropeId);
  RoutineHandle pending_;
};

}  // namespace lantern
