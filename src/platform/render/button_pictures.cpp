/*
 * Keeps a sprite renderer's picture in step with a button: each late update looks up missing
 * handles, works out whether the button is pressed and writes a picture when that changed or the
 * renderer has none.
 */
#include "platform/render/button_pictures.h"

#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "platform/ui/selectable.h"

namespace lantern {

LANTERN_REGISTER(ButtonPictures) {
  LANTERN_FIELD(button);
  LANTERN_FIELD(picture);
  LANTERN_FIELD(normalSprite);
  LANTERN_FIELD(pressedSprite);
}

void ButtonPictures::late_update() {
  if (!button)
    for (GameObject* o = game_object(); o && !button; o = o->parent()) button.reset(o->get_component<Selectable>());
  if (!picture) picture.reset(game_object()->get_component<SpriteRenderer>());
  Selectable* b = button.get();
  SpriteRenderer* r = picture.get();
  if (!b || !r) return;
  const bool pressed = b->is_interactable() && b->is_pointer_down() && b->is_pointer_inside();
  // Only a change writes the picture, so an animation may set it meanwhile.
  if (pressed == pressed_ && r->sprite) return;
  pressed_ = pressed;
  // Without a pressed picture the normal one is used; with neither, the renderer keeps its own.
  const std::shared_ptr<Sprite>& s = pressed && pressedSprite ? pressedSprite : normalSprite;
  if (s) r->set_sprite(s);
}

}  // namespace lantern
