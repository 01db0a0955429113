// Level 25 of the demo: the fight played headless from the menu by its
// walkthrough, each designer-bound reaction logged in order.
#include <gtest/gtest.h>

#include <string>

#include "run.h"

namespace {

TEST(FightLevel, TheWalkthroughKnocksBackKillsTheSmallOneAndEndsTheRhythm) {
  TempDir tmp("lantern-fight");
  RunResult r = run_lantern("play --headless --seed 6 --data-dir " + (tmp.path() / "data").string() +
                            " --script " LANTERN_SOURCE_DIR "/content/demo/fight.script");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("[Error]"), std::string::npos) << r.out;
  expect_in_order(r.out, {
                             "fight script begins",
                             "Fight: the level has started",
                             // The rhythm starts a frame after the level.
                             "Fight: the hero strikes",
                             "Fight: the creature gets up",
                             "Fight: the small creature strikes",
                             "Fight: the creature is knocked back",
                             "Fight: the creature swings its club",
                             "Fight: the small creature falls",
                             "Fight: the creature walks on",
                             "Fight: the creature reaches the end",
                             "Fight: the hero waits for an opening",
                             "Fight: the knife is not ready yet",
                             "Fight: the hero readies the knife",
                             "Fight: the knife flies",
                             "fight script leaves the level",
                             "Lantern demo: level 1 has started",
                         });
  const auto count = [&](const std::string& line, std::size_t from = 0) {
    std::size_t n = 0;
    for (std::size_t at = r.out.find(line, from); at != std::string::npos; at = r.out.find(line, at + 1)) ++n;
    return n;
  };
  // One knock-back: the fist is out for a moment only; the fallen one strikes no more.
  EXPECT_EQ(count("Fight: the creature is knocked back"), 1u);
  EXPECT_EQ(count("Fight: the small creature strikes"), 1u);
  EXPECT_EQ(count("Fight: the creature reaches the end"), 1u);
  // The creature's end takes it out of the fight: no blow after it.
  EXPECT_EQ(count("Fight: the hero strikes", r.out.find("Fight: the creature reaches the end")), 0u);
  EXPECT_GE(count("Fight: the hero strikes"), 2u);
}

}  // namespace
