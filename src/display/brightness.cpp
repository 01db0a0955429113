/*
 * Fades the picture between two exposure levels and remembers the choice. A scene load finds the
 * first volume with a colour adjustment and, if a choice is stored, replays the switch;
 * SwitchLighter picks the two ends of the fade and starts Transition, which writes the exposure
 * frame by frame. isBrightnessChanged locks out a second switch until the fade ends or the
 * component is disabled.
 */
#include "display/brightness.h"

#include <algorithm>

#include "display/stored_setting.h"
#include "platform/engine/world.h"
#include "platform/render/post_process.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(LighterCorrector) {
  LANTERN_FIELD(isLighter);
  LANTERN_FIELD(volume);
  LANTERN_FIELD(standartLight);
  LANTERN_FIELD(uplight);
  LANTERN_FIELD(targetBrightness);
  LANTERN_FIELD(currentBrightness);
  LANTERN_FIELD(endTransitionLight);
  LANTERN_FIELD(onLight);
  LANTERN_FIELD(onDarkr);
  LANTERN_FIELD(transitionSpeed);
  LANTERN_FIELD(isBrightnessChanged);
  LANTERN_OP(SwitchLighter);
}

void LighterCorrector::start() {
  Handle<LighterCorrector> self(this);
  loaded_listener_ = world().add_scene_loaded_listener([self](Scene&) {
    if (LighterCorrector* l = self.get()) l->on_scene_loaded();
  });
  unloaded_listener_ = world().add_scene_unloaded_listener([self](Scene&) {
    if (LighterCorrector* l = self.get()) {
      l->volume.reset();
      l->profile_.reset();
    }
  });
  if (auto stored = stored_int(world(), BrightnessKey)) isLighter = *stored == 1;
  // The scene loaded before this start sent its notice to no one: without its
  // volume the option would do nothing there (the first scene, the menu).
  find_volume();
}

void LighterCorrector::on_destroy() {
  if (loaded_listener_) world().remove_listener(loaded_listener_);
  if (unloaded_listener_) world().remove_listener(unloaded_listener_);
  loaded_listener_ = unloaded_listener_ = 0;
}

// Deactivation ends the transition's routine early; without this the
// option would stay locked for the rest of the run.
void LighterCorrector::on_disable() { isBrightnessChanged = false; }

void LighterCorrector::find_volume() {
  volume.reset();
  profile_.reset();
  for (PostProcessVolume* v : world().find_objects_of_type<PostProcessVolume>())
    if (v->color_adjustments()) {
      volume.reset(v);
      profile_ = v->profile;
      return;
    }
  log::info("Volume with ColorAdjustments not found in the scene!");
}

void LighterCorrector::on_scene_loaded() {
  find_volume();
  if (auto stored = stored_int(world(), BrightnessKey)) {
    isLighter = *stored == 1;
    SwitchLighter();
  }
}

void LighterCorrector::SwitchLighter() {
  if (!volume || !profile_ || !profile_->color_adjustments() || isBrightnessChanged) return;
  // isLighter still holds the state before the switch here, and that old state is what gets
  // stored. Going from standard to light stores 0; the next scene load reads isLighter = false and
  // calls this method again, which lands on light once more. Storing has to come before
  // Transition, which flips the flag.
  targetBrightness = isLighter ? standartLight : uplight;
  currentBrightness = isLighter ? uplight : standartLight;
  isBrightnessChanged = true;
  store_int(world(), BrightnessKey, isLighter ? 1 : 0);
  start_routine(Transition());
}

Routine LighterCorrector::Transition() {
  const bool was_lighter = isLighter;
  isLighter = !isLighter;
  (was_lighter ? onDarkr : onLight).invoke();
  float elapsed = 0;
  while (elapsed < transitionSpeed) {
    elapsed += world().time().delta_time();
    const float f = std::min(1.0f, elapsed / transitionSpeed);
    // The fraction applies to the distance still left, so the fade runs ahead of a straight line.
    // From 0.5 to 1 over 1 second with frames of 0.25 it gives 0.625, 0.8125, 0.953 and 1.
    currentBrightness += (targetBrightness - currentBrightness) * f;
    if (ColorAdjustments* c = profile_ ? profile_->color_adjustments() : nullptr) c->postExposure = currentBrightness;
    co_await next_frame();
  }
  // A duration of 0 or less ends on the target at once.
  currentBrightness = targetBrightness;
  if (ColorAdjustments* c = profile_ ? profile_->color_adjustments() : nullptr) c->postExposure = currentBrightness;
  // Unlocked before the event, so a handler may start the next switch.
  isBrightnessChanged = false;
  endTransitionLight.invoke();
}

}  // namespace lantern
