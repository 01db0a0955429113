// Level 36 of the demo, the lamp ride and the heartbeat signal, played
// headless from the menu by its walkthrough.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "run.h"

namespace {

// Both tests run with seed 6, so they differ only in the script; the returned text is the log they
// search.
std::string play(const TempDir& tmp, const std::string& script) { return play_clean(tmp, "--seed 6 --script " + script); }

// Counts the places where `line` begins at or after `from` and before `to`. A marker missing from
// the log arrives here as npos: as `from` it gives 0, as `to` it leaves the search open to the
// end.
std::size_t count(const std::string& out, const std::string& line, std::size_t from = 0, std::size_t to = std::string::npos) {
  std::size_t n = 0;
  for (std::size_t at = out.find(line, from); at != std::string::npos && at < to; at = out.find(line, at + 1)) ++n;
  return n;
}

}  // namespace

// The ordered list lets lines repeat or others come between, as the two heartbeats under mode 1
// show, so the counts after it settle how often the key lines occur. The first ride is taken with
// the mechanism broken and ends in a fall, the second after the mending.
TEST(LampLevel, TheWalkthroughFallsOnceThenRidesUpAndTheLightFollowsItsModes) {
  TempDir tmp("lantern-lamp");
  const std::string out = play(tmp, LANTERN_SOURCE_DIR "/content/demo/lamp.script");
  expect_in_order(out, {
                           "lamp script begins",
                           "Lantern demo: level 1 has started",
                           ">>> Loading ...Get Scene: 13",
                           "Lamp: level 36 has started",
                           "Lamp: the television shows its pulses",
                           "Lamp: mode 1 is chosen",
                           "Lamp: a heartbeat is drawn",
                           "Lamp: mode 2 is chosen",
                           "Lamp: the light changes its mode",
                           "Lamp: a heartbeat is drawn",
                           // Six seconds after the level opened.
                           "Lamp: the small bug has waited long enough",
                           "Lamp: mode 3 is chosen",
                           "Lamp: the light changes its mode",
                           "Lamp: the lid is touched",
                           "Lamp: the rider boards",
                           "Lamp: the lamp is let go",
                           "Mehanizm STATEL: Broken",
                           "Lamp: the circle tipped too far, the rider falls",
                           "Lamp: the rider lands on the ground",
                           "Lamp: the mechanism is mended",
                           "Lamp: the lamp is let go",
                           "Mehanizm STATEL: Normal",
                           "Lamp: leaning right",
                           "Lamp: the rider reaches the opening",
                           "Lamp: the ride ends well at the top",
                           "lamp script leaves the level",
                           ">>> Loading ...Get Scene: 1",
                           "Lantern demo: level 1 has started",
                       });
  // The first mode's first beat after a second; mode 3 draws no blips.
  EXPECT_EQ(count(out, "Lamp: a heartbeat is drawn", out.find("Lamp: mode 1 is chosen"), out.find("Lamp: mode 2 is chosen")), 2u);
  // With no `to`, this covers the rest of the log from the choice of mode 3. It would also give 0
  // if that choice were never logged, which the ordered check above catches.
  EXPECT_EQ(count(out, "Lamp: a heartbeat is drawn", out.find("Lamp: mode 3 is chosen")), 0u);
  EXPECT_EQ(count(out, "Lamp: the small bug has waited long enough"), 1u);
  EXPECT_EQ(count(out, "Lamp: the light changes its mode"), 2u);  // not for the first choice
  EXPECT_EQ(count(out, "Lamp: the ride ends well at the top"), 1u);
  EXPECT_EQ(count(out, "Lamp: the circle tipped too far, the rider falls"), 1u);
}

TEST(LampLevel, RiddenUpWithTheMechanismBrokenTheRiderGetsAShock) {
  TempDir tmp("lantern-lamp");
  std::ifstream in(LANTERN_SOURCE_DIR "/content/demo/lamp.script");
  std::stringstream script;
  // Only a line equal to `tap Mechanism` is dropped; with a trailing space or carriage return it
  // would stay in, and the mechanism would be mended as in the full walkthrough.
  for (std::string line; std::getline(in, line);)
    if (line != "tap Mechanism") script << line << "\n";
  tmp.write("broken.script", script.str());
  const std::string out = play(tmp, (tmp.path() / "broken.script").string());
  // The landing is listed twice because the rider comes down twice: after the circle tips, and
  // after the shock at the opening.
  expect_in_order(out, {"Lamp: the circle tipped too far, the rider falls", "Lamp: the rider lands on the ground",
                        "Mehanizm STATEL: Broken", "Lamp: the rider reaches the opening",
                        "Lamp: the broken mechanism gives a shock", "Lamp: the rider lands on the ground"});
  // The ordered check tolerates extra lines, so the good ending has to be ruled out separately,
  // over the whole log.
  EXPECT_EQ(out.find("Lamp: the ride ends well at the top"), std::string::npos);
}
