#pragma once
// The game world of the progress tests, with a stand-in for pointer routing.
#include "../progress/progress_fixture.h"
#include "navigation/character_links.h"

namespace lantern::testing {

// The scene's pointer routing as the queue sees it: a component that is
// switched on and off.
class FakeRouting : public Component, public PointerRouting {
  LANTERN_TYPE(FakeRouting, Component)
};

using CutsceneFixture = GameWorld;

}  // namespace lantern::testing
