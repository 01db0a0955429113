#pragma once
// The game world of the progress tests, with stand-ins for pointer routing
// and the character.
#include "../progress/progress_fixture.h"
#include "cutscenes/links.h"
#include "navigation/map_point.h"

namespace lantern::testing {

class FakeRouting : public Component, public PointerRoutingSwitch {
  LANTERN_TYPE(FakeRouting, Component)

 public:
  bool routing_enabled() const override { return enabled(); }
  void set_routing_enabled(bool on) override { set_enabled(on); }
};

class FakeCharacter : public Component, public CharacterPlacement {
  LANTERN_TYPE(FakeCharacter, Component)

 public:
  int placements = 0;
  double placed_at = -1;
  Handle<MapPoint> point;
  void StartInitPlayer() override {
    ++placements;
    placed_at = world().time().time();
  }
  MapPoint* placement_point() const override { return point.get(); }
};

using CutsceneFixture = GameWorld;

}  // namespace lantern::testing
