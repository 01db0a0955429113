/*
 * Draws the key balance and its button, and turns a keyboard key into events. KeyUIController
 * follows the KeyStatic hub: KeyCountUpdate redraws the number at once, while UpdateCoinOneAttempt
 * starts a routine that counts a gain up step by step. Clicking the button switches it off and
 * raises OnClickGetKeyUI on the hub. KeyClickEvent works apart from this, polling the input in
 * update.
 */
#include "economy/key_ui.h"

#include <cmath>
#include <string>

#include "core/game_progress_manager.h"
#include "economy/key_static.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/selectable.h"

namespace lantern {

LANTERN_REGISTER(KeyUIController) {
  LANTERN_FIELD(pow);
  LANTERN_FIELD(totalTime);
  LANTERN_FIELD(initialDelay);
  LANTERN_FIELD(onAddCoin);
  LANTERN_FIELD(simofor);
  LANTERN_FIELD(keyButton);
  LANTERN_FIELD(textCountKey);
  LANTERN_FIELD(isActive);
  LANTERN_OP(OnActiveKey);
  LANTERN_OP(OnAdsEnable);
  LANTERN_OP(SetText);
  LANTERN_OP(OnClickButton);
  LANTERN_OP(OnClickButtonConfirm);
  LANTERN_OP(OnKeyUpdate);
  LANTERN_OP(OnUpdateCoinOneAtempt);
}

LANTERN_REGISTER(KeyClickEvent) {
  LANTERN_FIELD(keyToCheck);
  LANTERN_FIELD(keyPressEvent);
  LANTERN_FIELD(keyPressEventUp);
  LANTERN_FIELD(isEnableKey);
  LANTERN_OP(SetEnableKey);
  LANTERN_OP(ClickBtn);
}

namespace {
constexpr Color kDebt{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
}  // namespace

// ---- KeyUIController ----

void KeyUIController::awake() {
  KeyStatic& keys = KeyStatic::of(world());
  keys.OnActiveKeyUI.add(this, "OnActiveKey", [this](bool on) { OnActiveKey(on); });
  keys.OnActiveKeyGreenPoint.add(this, "OnAdsEnable", [this](bool on) { OnAdsEnable(on); });
  keys.KeyCountUpdate.add(this, "OnKeyUpdate", [this] { OnKeyUpdate(); });
  keys.UpdateCoinOneAttempt.add(this, "OnUpdateCoinOneAtempt", [this](int d) { OnUpdateCoinOneAtempt(d); });
}

void KeyUIController::on_destroy() {
  KeyStatic& keys = KeyStatic::of(world());
  keys.OnActiveKeyUI.remove(this, "OnActiveKey");
  keys.OnActiveKeyGreenPoint.remove(this, "OnAdsEnable");
  keys.KeyCountUpdate.remove(this, "OnKeyUpdate");
  keys.UpdateCoinOneAttempt.remove(this, "OnUpdateCoinOneAtempt");
}

void KeyUIController::on_enable() {
  GameProgressManager* state = GameProgressManager::Manager();
  // With ads off, or no progress manager, the counter hides its whole object and returns before
  // any routine is started on it.
  if (!state || !state->IsAds) {
    game_object()->set_active(false);
    return;
  }
  OnActiveKey(true);
  SetText();
}

void KeyUIController::OnActiveKey(bool on) {
  log::info(">> KEU UI >> OnActive: {0}", on ? "True" : "False");
  if (keyButton) keyButton->set_enabled(on);
  isActive = on;
  // Each call sets the state it was given; a newer call does not stop an older one.
  start_routine(interactable_later(on));
}

// The button is switched at once but becomes clickable or not half a second later.
// OnActiveKey(true) followed 0.2 s later by OnActiveKey(false) sets interactable on at 0.5 s and
// off at 0.7 s, so the later call wins.
Routine KeyUIController::interactable_later(bool on) {
  co_await seconds(0.5);
  if (keyButton) keyButton->set_interactable(on);
}

void KeyUIController::OnAdsEnable(bool on) {
  if (simofor) simofor->set_active(on);
}

void KeyUIController::write(int value) {
  if (!textCountKey) return;
  // Set on every write so that red goes away once a debt is paid; 0 is already white.
  textCountKey->set_color(value < 0 ? kDebt : kWhite);
  textCountKey->set_text(std::to_string(value));
}

void KeyUIController::SetText() { write(KeyStatic::of(world()).keyCount); }

void KeyUIController::OnClickButton() {
  OnActiveKey(false);
  OnAdsEnable(false);
  SetText();
  // Raised last, so a listener that switches the button or the light on again is not overruled by
  // the lines above.
  KeyStatic::of(world()).OnClickGetKeyUI.invoke();
}

void KeyUIController::OnClickButtonConfirm() {
  OnActiveKey(false);
  OnAdsEnable(false);
  KeyStatic::of(world()).OnClickGetKeyUI.invoke();
}

void KeyUIController::OnUpdateCoinOneAtempt(int delta) {
  // A counter that is not shown animates nothing; it redraws when enabled.
  if (!is_active_and_enabled()) return;
  start_routine(CointVisual(delta));
}

Routine KeyUIController::CointVisual(int delta) {
  const KeyStatic& keys = KeyStatic::of(world());
  log::info("UI COIN >> coin {0}, totalActual: {1}", delta, keys.keyCount);
  // A spend skips the animation and goes straight to the final write. The test also keeps a delta
  // of 0 away from the division below.
  if (delta > 0) {
    // Runs delta + 1 times, from the old balance to the new one. With +2 and keyCount already at
    // 5, it writes 3, 4 and 5.
    for (int i = 0; i <= delta; ++i) {
      // The cast prevents integer division, which would give 0 for every step but the last. With
      // pow at 4 and a delta of 2 the shares are 0, 0.0625 and 1, so the waits grow towards the
      // end. std:: is required because the field pow hides the function here.
      const double share = std::pow(static_cast<double>(i) / delta, static_cast<double>(pow));
      co_await seconds(initialDelay + share * (totalTime - initialDelay * initialDelay));
      onAddCoin.invoke();
      write(keys.keyCount - delta + i);
    }
  }
  write(keys.keyCount);
}

// ---- KeyClickEvent ----

void KeyClickEvent::update() {
  const Input& input = Input::of(world());
  // Disabling the component's key while it is held also drops the release event.
  if (!isEnableKey || keyToCheck.empty()) return;
  if (input.key_down(keyToCheck)) {
    log::info("KEY DOWN");
    keyPressEvent.invoke();
  }
  // Tested separately from the press, so a press and release reported in one frame raise both
  // events, press first.
  if (input.key_up(keyToCheck)) {
    log::info("KEY UP");
    keyPressEventUp.invoke();
  }
}

void KeyClickEvent::ClickBtn() {
  if (Button* button = game_object()->get_component<Button>()) button->on_click().invoke();
}

}  // namespace lantern
