// The first level's tutorial: the offer after clicks, the steps and their
// skips, the key actions and the combine hint, with clicks of the real input.
#include "../minigame/run_fixture.h"

#include "hints/tutorial.h"
#include "inventory/item.h"
#include "inventory/item_container.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Drives a TutorialController in a small world with a button, twelve step objects and a combine
// object, all hidden at first. Tests move it by simulated clicks, by its own methods or by writing
// its step and action flags directly. They read the result back from which objects are active,
// from the captured log and from how often closeTutorial fired.
class Tutorial : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    world->begin_construction();
    GameObject* o = world->create_object("Tutorial", scene);
    tutorial = o->add_component<TutorialController>();
    button = world->create_object("TutorialButton", scene);
    add_machine(button, true);
    button->set_active(false);
    tutorial->tutorialBtn.reset(button);
    // Indices 0 to 11. In the step tests 5 and 6 belong to IsTochPushka, 7 and 8 to IsTakeRing, 9
    // and 10 to IsSetRing: an introduction, then the step that waits for the action.
    for (int i = 0; i < 12; ++i) {
      GameObject* step = world->create_object("Step " + std::to_string(i), scene);
      add_machine(step, true);
      step->set_active(false);
      tutorial->stepsList.emplace_back(step);
    }
    combine = world->create_object("Combine", scene);
    combine->set_active(false);
    tutorial->combineSteap.reset(combine);
    inventory = world->create_object("Inventory", scene)->add_component<PlayerInventory>();
    inventory->_IsInited = true;
    tutorial->cepaItem = item("Cepa");
    tutorial->yadroItem = item("Yadro");
    // Counts the closings, so that a second firing shows up as 2.
    tutorial->closeTutorial.add_listener([this] { ++ended; });
    world->end_construction();
    world->step();
  }
  static std::shared_ptr<Item> item(const std::string& name) {
    auto i = std::make_shared<Item>();
    i->set_name(name);
    i->_Name = name;
    return i;
  }
  // Press and release fall in separate frames, so one click costs two world steps.
  void click(int times = 1) {
    Input& in = Input::of(*world);
    for (int i = 0; i < times; ++i) {
      in.pointer_button(0, true, {10, 10});
      world->step();
      in.pointer_button(0, false, {10, 10});
      world->step();
    }
  }
  // The list is indexed unchecked: step must stay below 12, or below 11 once a test has shortened
  // it.
  bool showing(int step) const { return tutorial->stepsList[step]->active_self(); }
  int offers() const { return static_cast<int>(std::count(captured.texts().begin(), captured.texts().end(), "TUTORIAL SET ACTIVE")); }
  // Calls CheckInventory by hand, since filling _Items directly is a plain assignment that tells
  // the controller nothing.
  void hold_both() {
    inventory->_Items = {tutorial->cepaItem, tutorial->yadroItem};
    tutorial->CheckInventory();
  }

  TutorialController* tutorial = nullptr;
  GameObject* button = nullptr;
  GameObject* combine = nullptr;
  PlayerInventory* inventory = nullptr;
  int ended = 0;
};

TEST_F(Tutorial, TheSeventhClickOffersItOnceUnlessTheActionsAreDone) {
  click(6);
  EXPECT_FALSE(button->active_self());
  click();
  EXPECT_TRUE(button->active_self());
  EXPECT_EQ(offers(), 1);
  button->set_active(false);
  // These bring the total to 21, passing two more multiples of seven without a second offer.
  click(14);
  EXPECT_FALSE(button->active_self());
  EXPECT_EQ(offers(), 1);
}

TEST_F(Tutorial, AnOfferWithAllActionsDoneStaysArmed) {
  tutorial->IsTochPushka = tutorial->IsTakeRing = tutorial->IsSetRing = true;
  // The tests at clicks 7 and 14 both find all three actions done, so neither makes the offer nor
  // uses it up.
  click(14);
  EXPECT_EQ(offers(), 0);
  tutorial->IsSetRing = false;  // tested again at click 21, and now it passes
  click(6);
  EXPECT_EQ(offers(), 0);
  click();
  EXPECT_EQ(offers(), 1);
}

TEST_F(Tutorial, PausedClicksDoNotCount) {
  game->IsPause = true;
  click(7);
  game->IsPause = false;
  // If even one paused click had counted, the sixth click here would already bring the offer.
  click(6);
  EXPECT_EQ(offers(), 0);
  click();
  EXPECT_EQ(offers(), 1);
}

TEST_F(Tutorial, NextSkipsStepsWhoseActionIsDone) {
  // Each row gives the step left, the three action flags and the step that must follow. From 4
  // with the first action done and the second not, 5 and 6 are skipped and 7 comes next; with all
  // three done it goes on to 11.
  struct Case {
    int from;
    bool a1, a2, a3;
    int to;
  };
  const std::vector<Case> cases = {
      {0, true, true, true, 1},   {4, false, true, true, 5},  {4, true, false, false, 7},
      {4, true, true, false, 9},  {4, true, true, true, 11},  {6, false, true, false, 9},
      {6, false, true, true, 11}, {8, false, false, true, 11}, {8, true, true, false, 9},
      // An action done while its step's introduction shows: its step is skipped too.
      {5, true, false, false, 7}, {7, false, true, true, 11}, {9, false, false, true, 11},
  };
  for (const Case& c : cases) {
    tutorial->steapTutorial = c.from;
    // Clears what the previous row left behind, because neighbouring rows pass the same id, such
    // as 4 four times in a row.
    tutorial->nextClick = -1;
    tutorial->IsTochPushka = c.a1;
    tutorial->IsTakeRing = c.a2;
    tutorial->IsSetRing = c.a3;
    tutorial->Next(c.from);
    EXPECT_EQ(tutorial->steapTutorial, c.to) << c.from << c.a1 << c.a2 << c.a3;
  }
}

TEST_F(Tutorial, StepsShowInTurnAndTheLastOneEndsIt) {
  tutorial->StartTutorial();
  EXPECT_TRUE(showing(0));
  EXPECT_TRUE(button->get_component<StateMachine>()->get_bool("FadeOut"));
  tutorial->NextAction(0);
  tutorial->NextAction(0);  // the same id twice advances once
  EXPECT_EQ(tutorial->steapTutorial, 1);
  EXPECT_TRUE(tutorial->stepsList[0]->get_component<StateMachine>()->get_bool("FadeOut"));
  EXPECT_TRUE(showing(1));
  EXPECT_TRUE(logged("Show Tutorial: 1"));

  tutorial->steapTutorial = 4;
  tutorial->IsTochPushka = tutorial->IsTakeRing = tutorial->IsSetRing = true;
  // With all actions done step 4 leads to 11, which is now one past the last index, 10, so the
  // tutorial ends instead of showing a step.
  tutorial->stepsList.resize(11);
  tutorial->NextAction(4);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(tutorial->isTutorialComplete);
  EXPECT_FALSE(tutorial->isOpenTutorial);
  tutorial->NextAction(5);  // no longer showing
  // Closing again after the end must not fire closeTutorial a second time.
  tutorial->CloseTutorial();
  EXPECT_EQ(ended, 1);
}

TEST_F(Tutorial, AKeyActionAdvancesOnlyFromItsOwnStep) {
  tutorial->StartTutorial();
  tutorial->steapTutorial = 6;
  tutorial->IsTochPushkaAction();
  // The log shows the flag as it was before the call, hence False, though it is true afterwards.
  EXPECT_TRUE(logged("IS ACXTION: False, 6"));
  EXPECT_EQ(tutorial->steapTutorial, 7);
  EXPECT_TRUE(tutorial->IsTochPushka);

  tutorial->IsSetRingAction();  // step 7 shows: only recorded
  EXPECT_EQ(tutorial->steapTutorial, 7);
  EXPECT_TRUE(tutorial->IsSetRing);
  tutorial->IsTakeRingAction();  // while its introduction shows
  EXPECT_EQ(tutorial->steapTutorial, 7);
  tutorial->NextAction(7);  // 8 and then 9 and 10 are done already
  EXPECT_EQ(tutorial->steapTutorial, 11);
  EXPECT_TRUE(showing(11));
}

TEST_F(Tutorial, CombineHintWaitsForTheTutorialAndTheItems) {
  hold_both();
  EXPECT_TRUE(logged("isCepa && isYadro"));
  hold_both();  // armed once
  // Nine clicks before StartTutorial do not bring the armed hint; it still takes the third click
  // after the start.
  click(9);
  EXPECT_FALSE(combine->active_self());
  tutorial->StartTutorial();
  click(2);
  EXPECT_FALSE(combine->active_self());
  click();
  EXPECT_TRUE(combine->active_self());
}

TEST_F(Tutorial, CombineHintIsDroppedWhenAnItemWasUsedMeanwhile) {
  tutorial->StartTutorial();
  hold_both();
  // The item goes without a new CheckInventory call, so the hint has to look at the inventory
  // again when it falls due.
  inventory->_Items = {tutorial->cepaItem};
  click(6);
  EXPECT_FALSE(combine->active_self());
  inventory->_Items = {tutorial->cepaItem, tutorial->yadroItem};
  click(3);
  EXPECT_FALSE(combine->active_self());  // shown at most once, and it fired
}

TEST_F(Tutorial, MissingPartsAreReportedAndSkipped) {
  tutorial->tutorialBtn.reset();
  // The offer falls due on the seventh click and finds no button: a warning, not a crash.
  click(7);
  EXPECT_TRUE(captured.contains("tutorialBtn", LogType::Warning));
  tutorial->stepsList[0].reset();
  tutorial->StartTutorial();
  EXPECT_TRUE(captured.contains("step 0", LogType::Warning));
  tutorial->yadroItem.reset();
  tutorial->CheckInventory();
  EXPECT_TRUE(captured.contains("yadroItem", LogType::Warning));
  // With one of the two items unset the hint must not be armed.
  EXPECT_FALSE(tutorial->isCombineTutorialShow);
}

}  // namespace
