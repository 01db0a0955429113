#pragma once
// Filters over groups: a colour on every UI image below (ColorFilterUI), an
// alpha on every sprite below (AlphaFilter), and a smooth fade of such an
// alpha from code (SmoothTransition). The sprite colour filter is
// navigation's ColorFilter, which the player's filter builds on.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace lantern {

class Image;
class SpriteRenderer;

class ColorFilterUI : public Component {
  LANTERN_TYPE(ColorFilterUI, Component)

 public:
  void ApplyFilter();
  void start() override;
  void update() override;

  std::vector<Handle<Image>> _Childs;
  Color FilterColor;
  Color _PrevColor;
};

class AlphaFilter : public Component {
  LANTERN_TYPE(AlphaFilter, Component)

 public:
  void ApplyFilter();
  // Sets the alpha and applies it; before the filter exists it is kept and
  // applied when the filter is created.
  void SetColor(float c);

  void awake() override;
  void update() override;

  std::vector<Handle<SpriteRenderer>> _Childs;
  float AlphaColor = 1;
  float _AlphaColor = 1;
  bool isReady = false;

 private:
  bool created_ = false;
};

class SmoothTransition : public Component {
  LANTERN_TYPE(SmoothTransition, Component)

 public:
  // Fades the filter's alpha to `targetValue` over transitionTime; several
  // fades started together run side by side.
  void Transition(float targetValue);

  float transitionTime = 1;
  Handle<AlphaFilter> alphaFilter;
  Event callback;

 private:
  Routine Fade(float target);
};

}  // namespace lantern
