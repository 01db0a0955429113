// The demo's yard of objects that act on their own, played headless from the
// menu through level 1's door by its script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.h"

namespace {

TEST(BehavioursYard, TheScriptDrivesEachObjectAndItsReactionIsLoggedInOrder) {
  TempDir tmp("lantern-yard");
  RunResult r = run_lantern("play --headless --seed 4 --data-dir " + (tmp.path() / "data").string() +
                            " --script " LANTERN_SOURCE_DIR "/content/demo/behaviours.script");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("[Error]"), std::string::npos) << r.out;
  expect_in_order(r.out, {
                             "Behaviours: the yard has started",
                             // A second after the start the television lags; the tap repairs it.
                             "Behaviours: the television lags",
                             // Seen up, the button springs back 1.5 s later, once.
                             "Behaviours: the button springs back up",
                             "IPAD -> MOOVE",
                             "IPAD -> MOOVE",
                             "Behaviours: the television is fixed",
                             // The third try on the hill shows the cloud; the fourth draws.
                             "Behaviours: the companion shows a cloud",
                             "RAND: ",
                             "Behaviours: the television lags",
                             "Behaviours: the walker steps into the yard",
                             // The first round fires in list order, 0.6 s apart.
                             "Behaviours: figure 1 shoots",
                             "Behaviours: figure 2 shoots",
                             "Behaviours: figure 3 shoots",
                             "Behaviours: the walker steps out",
                             "START COUNT TO BOOM",
                             "Behaviours: the box booms",
                             "behaviours script reaches the last members",
                             "Behaviours: the remote's fourth button is pressed",
                             // A second after the fourth button, and again a second after the locker shut.
                             "Behaviours: the energy field is at its biggest",
                             "Behaviours: the locker shuts",
                             "Behaviours: the energy field is at its biggest",
                             "Behaviours: the mask starts to open",
                             "Behaviours: the mask is fully open",
                             "Behaviours: the deck of cards is taken",
                             "AddItem >: YardCards added!",
                             "Behaviours: the cards turn to the next state",
                             "Behaviours: a card is torn",
                             "AddItem >: TornCards added!",
                             "AddItem >: Joker added!",
                             "behaviours script leaves the yard",
                             "Lantern demo: level 1 has started",
                         });
  // Four shots while the walker stood in the zone (at 0, 0.6, 1.2 and 1.8 s),
  // and none once it left unless the last one taken was the first figure.
  const auto count = [&](const std::string& line, std::size_t until = std::string::npos) {
    std::size_t n = 0;
    for (std::size_t at = r.out.find(line); at < until; at = r.out.find(line, at + 1)) ++n;
    return n;
  };
  const std::size_t last_members = r.out.find("behaviours script reaches the last members");
  const std::size_t shots = count("Behaviours: figure 1 shoots") + count("Behaviours: figure 2 shoots") +
                            count("Behaviours: figure 3 shoots");
  EXPECT_GE(shots, 4u);
  EXPECT_LE(shots, 5u);
  EXPECT_EQ(count("Behaviours: the box booms"), 1u);
  EXPECT_EQ(count("RAND: "), 1u);
  EXPECT_EQ(count("Behaviours: the button springs back up"), 1u);
  // The bug's visits, 2 to 3 s apart, each after the last one ended (counted
  // over the script's first part, before the last members).
  EXPECT_GE(count("Behaviours: the bug slips into its portal", last_members), 3u);
  EXPECT_LE(count("Behaviours: the bug slips into its portal", last_members), 5u);
  EXPECT_EQ(count("Behaviours: the companion shows a cloud"), 1u);  // seed 4 draws above 0.4
  EXPECT_EQ(count("Behaviours: the energy field is at its biggest"), 2u);
  EXPECT_EQ(count("Behaviours: the mask is fully open"), 1u);

  // The old cards left the inventory; the torn ones and the extra card stay.
  RunResult dump = run_lantern("save dump " + (tmp.path() / "data" / "AutoSave.save").string());
  ASSERT_EQ(dump.code, 0) << dump.out;
  EXPECT_NE(dump.out.find(R"("Inventory":["TornCards","Joker"])"), std::string::npos) << dump.out;
}

}  // namespace
