/*
 * Collects handles to the images or sprites below an object once, then pushes a colour or alpha to
 * them when the wanted value differs from the last one recorded. Children added later are not
 * picked up. The fade drives an alpha filter through SetColor frame by frame and raises its
 * callback at the end.
 */
#include "display/filters.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/renderers.h"
#include "platform/store/log.h"
#include "platform/ui/graphic.h"

namespace lantern {

namespace {
float lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

LANTERN_REGISTER(ColorFilterUI) {
  LANTERN_FIELD(FilterColor);
  LANTERN_FIELD(_PrevColor);
  LANTERN_OP(ApplyFilter);
}

void ColorFilterUI::start() {
  _Childs.clear();
  for (Image* i : game_object()->get_components_in_children<Image>(true)) _Childs.emplace_back(i);
}

void ColorFilterUI::update() {
  if (FilterColor == _PrevColor) return;
  _PrevColor = FilterColor;
  ApplyFilter();
}

void ColorFilterUI::ApplyFilter() {
  for (const auto& child : _Childs)
    if (Image* i = child.get()) i->set_color(FilterColor);
}

// ---- AlphaFilter ------------------------------------------------------------------------

LANTERN_REGISTER(AlphaFilter) {
  LANTERN_FIELD(AlphaColor);
  LANTERN_FIELD(_AlphaColor);
  LANTERN_FIELD(isReady);
  LANTERN_OP(ApplyFilter);
  LANTERN_OP(SetColor);
}

void AlphaFilter::awake() {
  _Childs.clear();
  for (SpriteRenderer* r : game_object()->get_components_in_children<SpriteRenderer>(true)) _Childs.emplace_back(r);
  created_ = true;
  if (isReady) ApplyFilter();
}

void AlphaFilter::update() {
  if (AlphaColor == _AlphaColor) return;
  ApplyFilter();
}

void AlphaFilter::ApplyFilter() {
  // Recorded here rather than in update, so a value applied through SetColor is not applied again
  // on the next frame.
  _AlphaColor = AlphaColor;
  for (const auto& child : _Childs)
    if (SpriteRenderer* r = child.get()) {
      Color c = r->color;
      c.a = AlphaColor;
      r->set_color(c);
    }
}

void AlphaFilter::SetColor(float c) {
  AlphaColor = c;
  if (created_) ApplyFilter();
  else isReady = true;
}

// ---- SmoothTransition -------------------------------------------------------------------

LANTERN_REGISTER(SmoothTransition) {
  LANTERN_FIELD(transitionTime);
  LANTERN_FIELD(alphaFilter);
  LANTERN_FIELD(callback);
  LANTERN_OP(Transition);
}

void SmoothTransition::Transition(float targetValue) {
  if (!alphaFilter) {
    log::warning("SmoothTransition on '{0}': no alpha filter", game_object()->path());
    return;
  }
  start_routine(Fade(targetValue));
}

Routine SmoothTransition::Fade(float target) {
  float elapsed = 0;
  while (elapsed < transitionTime) {
    elapsed += world().time().delta_time();
    AlphaFilter* f = alphaFilter.get();
    // A filter lost during the fade ends it without the callback.
    if (!f) co_return;
    // Each step blends from the current alpha, not the starting one, so the fade runs ahead of a
    // straight line: from 1 to 0 in four quarter steps it gives 0.75, 0.375, about 0.09, then 0.
    f->SetColor(lerp(f->AlphaColor, target, std::min(1.0f, elapsed / transitionTime)));
    co_await next_frame();
  }
  // With a transitionTime of 0 the loop never runs, and this alone sets the target.
  if (AlphaFilter* f = alphaFilter.get()) f->SetColor(target);
  callback.invoke();
}

}  // namespace lantern
