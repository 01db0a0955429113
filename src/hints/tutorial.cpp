/*
 * Runs a step-by-step tutorial and a separate hint about combining two items, both brought up by
 * counted clicks. update passes clicks to the armed counters; the first counter leads to offer,
 * which shows the tutorial button, and StartTutorial opens the panel at steapTutorial. From there
 * NextAction fades the current panel and Next picks the following one, until an index outside
 * stepsList closes the tutorial. The three action flags steer this path: they hold back the offer,
 * skip steps and move a waiting step on. awake must run before start and CheckInventory, which use
 * the counters it makes.
 */
#include "hints/tutorial.h"

#include <algorithm>

#include "core/game_progress_manager.h"
#include "inventory/item.h"
#include "inventory/item_container.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/input.h"

namespace lantern {

// The click counters and the two armed flags are left off this list; awake, start and
// CheckInventory set them up again at run time.
LANTERN_REGISTER(TutorialController) {
  LANTERN_FIELD(closeTutorial);
  LANTERN_FIELD(tutorialBtn);
  LANTERN_FIELD(clickStart);
  LANTERN_FIELD(clickCombine);
  LANTERN_FIELD(stepsList);
  LANTERN_FIELD(steapTutorial);
  LANTERN_FIELD(isOpenTutorial);
  LANTERN_FIELD(isTutorialComplete);
  LANTERN_FIELD(isCombineTutorialShow);
  LANTERN_FIELD(isStartTutorial);
  LANTERN_FIELD(_PlayerInventory);
  LANTERN_FIELD(combineSteap);
  LANTERN_FIELD(cepaItem);
  LANTERN_FIELD(yadroItem);
  LANTERN_FIELD(IsTochPushka);
  LANTERN_FIELD(IsTakeRing);
  LANTERN_FIELD(IsSetRing);
  LANTERN_FIELD(nextClick);
  LANTERN_OP(StartTutorial);
  LANTERN_OP(NextAction);
  LANTERN_OP(Next);
  LANTERN_OP(CloseTutorial);
  LANTERN_OP(IsTochPushkaAction);
  LANTERN_OP(IsTakeRingAction);
  LANTERN_OP(IsSetRingAction);
  LANTERN_OP(CheckInventory);
}

namespace {

const char* flag(bool b) { return b ? "True" : "False"; }

// Without a progress manager the game counts as running, so clicks are still counted.
bool paused() {
  GameProgressManager* game = GameProgressManager::Manager();
  return game && game->IsPause;
}

// Only sets the trigger: the object is not deactivated here, and one without a StateMachine stays
// as it is.
void fade_out(GameObject* o) {
  if (!o) return;
  if (auto* m = o->get_component<StateMachine>()) m->set_trigger("FadeOut");
}

}  // namespace

// The counters are made per component; a copy starts with fresh ones.
TutorialController::TutorialController(const TutorialController& o)
    : Component(o),
      closeTutorial(o.closeTutorial),
      tutorialBtn(o.tutorialBtn),
      clickStart(o.clickStart),
      clickCombine(o.clickCombine),
      stepsList(o.stepsList),
      steapTutorial(o.steapTutorial),
      isOpenTutorial(o.isOpenTutorial),
      isTutorialComplete(o.isTutorialComplete),
      isCombineTutorialShow(o.isCombineTutorialShow),
      isStartTutorial(o.isStartTutorial),
      _PlayerInventory(o._PlayerInventory),
      combineSteap(o.combineSteap),
      cepaItem(o.cepaItem),
      yadroItem(o.yadroItem),
      IsTochPushka(o.IsTochPushka),
      IsTakeRing(o.IsTakeRing),
      IsSetRing(o.IsSetRing),
      nextClick(o.nextClick) {}

// The copy constructor leaves both counters null, so a copied component depends on this call as
// much as a new one.
void TutorialController::awake() {
  clickCounterStart = std::make_unique<ClickCounter>(clickStart);
  clickCounterCombine = std::make_unique<ClickCounter>(clickCombine);
}

void TutorialController::start() {
  // An inventory already assigned is kept; the world is searched only when the handle is empty.
  if (!_PlayerInventory) _PlayerInventory.reset(world().find_object_of_type<PlayerInventory>(true));
  offer_armed_ = true;
  clickCounterStart->OnTargetCountReached = [this] { offer(); };
  // The list holds plain pointers while the unique_ptr members own the counters, so replacing a
  // counter means replacing its entry here too.
  clickCounters.push_back(clickCounterStart.get());
}

void TutorialController::update() {
  if (!Input::of(world()).button_down(0) || paused()) return;
  // A counter firing may arm another; that one counts from the next click.
  const std::vector<ClickCounter*> counting = clickCounters;
  // Walks the copy because CheckInventory may push onto clickCounters from inside a callback,
  // which could reallocate the vector under the loop.
  for (ClickCounter* c : counting) c->Click();
}

void TutorialController::offer() {
  if (!offer_armed_) return;
  // All three actions must be done to hold the offer back; with two of three it is still made.
  // Returning here leaves offer_armed_ set, so a later firing is checked afresh.
  if ((IsTochPushka && IsTakeRing && IsSetRing) || isOpenTutorial || isTutorialComplete) return;
  log::info("TUTORIAL SET ACTIVE");
  offer_armed_ = false;
  if (tutorialBtn) tutorialBtn->set_active(true);
  else log::warning("TutorialController: no tutorialBtn to offer the tutorial with");
}

void TutorialController::StartTutorial() {
  isOpenTutorial = true;
  isStartTutorial = true;
  fade_out(tutorialBtn.get());
  // Shows the current step directly instead of through Next, so step 0 is not passed over and
  // nextClick is left unchanged.
  show_step(steapTutorial);
}

void TutorialController::show_step(int n) {
  // Running past the last panel is the normal end: with 12 panels, step 12 closes the tutorial. An
  // empty list closes it at once.
  if (n < 0 || n >= static_cast<int>(stepsList.size())) {
    CloseTutorial();
    return;
  }
  if (stepsList[n]) stepsList[n]->set_active(true);
  else log::warning("TutorialController: step {0} has no panel", n);
}

void TutorialController::CloseTutorial() {
  // Keeps closeTutorial from being invoked again when the tutorial is closed a second time.
  if (isTutorialComplete) return;
  isOpenTutorial = false;
  isTutorialComplete = true;
  closeTutorial.invoke();
}

void TutorialController::NextAction(int i) {
  if (!isOpenTutorial) return;
  if (steapTutorial >= 0 && steapTutorial < static_cast<int>(stepsList.size()))
    fade_out(stepsList[steapTutorial].get());
  Next(i);
}

void TutorialController::Next(int i) {
  // The value identifies the request, not the step to show: a repeat of the last one is ignored,
  // so a double click advances once. The step itself comes from steapTutorial.
  if (i == nextClick) return;
  nextClick = i;
  int step = steapTutorial + 1;
  // Each action has an introducing step and the step that asks for it (5-6,
  // 7-8, 9-10). The step about to be shown is skipped with its pair when its
  // action is already done, so an action done while the introduction shows
  // does not leave the tutorial waiting for it.
  if ((step == 5 || step == 6) && IsTochPushka) step = 7;
  // The checks run in ascending order so that one skip can lead into the next. From step 4 with
  // the first two actions done, 5 becomes 7, then 9, and 9 is shown if IsSetRing is false; with
  // all three done the result is 11.
  if ((step == 7 || step == 8) && IsTakeRing) step = 9;
  if ((step == 9 || step == 10) && IsSetRing) step = 11;
  steapTutorial = step;
  log::info("Show Tutorial: {0}", step);
  show_step(step);
}

// Advances only when the tutorial waits on the step that asks for this action. The flag is set in
// every case, even before the tutorial opens, because offer and Next read it later.
void TutorialController::key_action(bool& done, int step) {
  log::info("IS ACXTION: {0}, {1}", flag(done), steapTutorial);
  if (isOpenTutorial && !done && steapTutorial == step) NextAction(step);
  done = true;
}

void TutorialController::IsTochPushkaAction() { key_action(IsTochPushka, 6); }
void TutorialController::IsTakeRingAction() { key_action(IsTakeRing, 8); }
void TutorialController::IsSetRingAction() { key_action(IsSetRing, 10); }

bool TutorialController::holds_both() {
  if (!_PlayerInventory || !cepaItem || !yadroItem) return false;
  const auto& items = _PlayerInventory->Items();
  // Compares shared_ptr values, so the inventory must hold the very same Item object; a different
  // object with equal contents does not count.
  auto held = [&](const std::shared_ptr<Item>& i) { return std::find(items.begin(), items.end(), i) != items.end(); };
  return held(cepaItem) && held(yadroItem);
}

void TutorialController::CheckInventory() {
  if (!game_object()->active_in_hierarchy() || isCombineTutorialShow) return;
  if (!_PlayerInventory || !cepaItem || !yadroItem) {
    log::warning("TutorialController: no {0} for the combine hint",
                 !_PlayerInventory ? "PlayerInventory" : !cepaItem ? "cepaItem" : "yadroItem");
    return;
  }
  if (!holds_both()) return;
  log::info("isCepa && isYadro");
  // Set before the hint is shown, so later inventory checks return early and the combine counter
  // is added to the list once.
  isCombineTutorialShow = true;
  combine_armed_ = true;
  clickCounterCombine->OnTargetCountReached = [this] { combine_fired(); };
  clickCounters.push_back(clickCounterCombine.get());
}

void TutorialController::combine_fired() {
  // Returning here leaves the hint armed, so a firing before StartTutorial or during a pause does
  // not use it up.
  if (!combine_armed_ || !isStartTutorial || paused()) return;
  combine_armed_ = false;
  // The items may have left the inventory since CheckInventory armed the counter. The hint is
  // already disarmed by now, so in that case it is not shown later either.
  if (!holds_both()) return;
  if (combineSteap) combineSteap->set_active(true);
  else log::warning("TutorialController: no combineSteap to show");
}

}  // namespace lantern
