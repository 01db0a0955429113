#pragma once
// Shows a button's state on a sprite renderer: its pressed picture while the
// primary button is held down on it with the pointer inside, its normal
// picture otherwise. The renderer may sit on another object than the button
// (a picture child, or a picture beside a collider button).
#include <memory>

#include "platform/engine/component.h"
#include "platform/render/sprite.h"

namespace lantern {

class Selectable;
class SpriteRenderer;

class ButtonPictures : public Component {
  LANTERN_TYPE(ButtonPictures, Component)

 public:
  // Designer fields. Empty `button`: the first selectable on this object or
  // its parents; empty `picture`: the renderer on this object.
  Handle<Selectable> button;
  Handle<SpriteRenderer> picture;
  std::shared_ptr<Sprite> normalSprite;
  std::shared_ptr<Sprite> pressedSprite;

  bool showing_pressed() const { return pressed_; }
  void late_update() override;

 private:
  bool pressed_ = false;
};

}  // namespace lantern
