#include <gtest/gtest.h>

#include "platform/engine/world.h"

using namespace lantern;

TEST(Smoke, WorldSteps) {
  World w;
  w.run_frames(3);
  EXPECT_EQ(w.time().frame_count(), 3);
}
