#pragma once
// The first level's optional tutorial: offered after a number of clicks
// without the level's three key actions, then shown step by step, skipping
// steps whose action is already done; and a combine hint once the two items
// that combine are held.
#include <cstdint>
#include <memory>
#include <vector>

#include "interaction/pointer_receivers.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class Item;
class PlayerInventory;

enum class TutorialBtnAnim : std::int32_t { FadeOut = 0 };

class TutorialController : public Component {
  LANTERN_TYPE(TutorialController, Component)

 public:
  TutorialController() = default;
  TutorialController(const TutorialController& o);

  Event closeTutorial;
  Handle<GameObject> tutorialBtn;
  int clickStart = 7;
  int clickCombine = 3;
  std::unique_ptr<ClickCounter> clickCounterStart, clickCounterCombine;
  std::vector<Handle<GameObject>> stepsList;
  int steapTutorial = 0;
  bool isOpenTutorial = false;
  bool isTutorialComplete = false;
  bool isCombineTutorialShow = false;
  bool isStartTutorial = false;
  Handle<PlayerInventory> _PlayerInventory;
  Handle<GameObject> combineSteap;
  std::shared_ptr<Item> cepaItem, yadroItem;
  std::vector<ClickCounter*> clickCounters;
  bool IsTochPushka = false;
  bool IsTakeRing = false;
  bool IsSetRing = false;
  int nextClick = -1;

  void StartTutorial();
  void NextAction(int i);
  void Next(int i);
  void CloseTutorial();
  void IsTochPushkaAction();
  void IsTakeRingAction();
  void IsSetRingAction();
  void CheckInventory();

  void awake() override;
  void start() override;
  void update() override;

 private:
  void offer();
  void combine_fired();
  void show_step(int n);
  void key_action(bool& flag, int step);
  bool holds_both();
  bool offer_armed_ = false;
  bool combine_armed_ = false;
};

}  // namespace lantern
