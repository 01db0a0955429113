#pragma once
// The game world of the progress tests; levels bring the real pointer routing.
#include "../progress/progress_fixture.h"
#include "interaction/touch_controller.h"

namespace lantern::testing {

using CutsceneFixture = GameWorld;

}  // namespace lantern::testing
