// A button's picture follows its state: pressed while held down with the
// pointer inside, normal again when let go or dragged off, and never pressed
// while the button cannot be used.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/button_pictures.h"
#include "platform/render/renderers.h"
#include "platform/ui/selectable.h"

using namespace lantern;

namespace {

// Only the name is filled in: the test tells the pictures apart by it.
std::shared_ptr<Sprite> sprite(const std::string& name) {
  auto s = std::make_shared<Sprite>();
  s->set_name(name);
  return s;
}

}  // namespace

TEST(ButtonPictures, ThePictureFollowsPressAndRelease) {
  World w;
  GameObject* o = w.create_object("Play");
  auto* button = o->add_component<Button>();
  GameObject* child = w.create_object("Picture");
  child->set_parent(o);
  auto* renderer = child->add_component<SpriteRenderer>();
  // The pictures component shares the child with the renderer while the button is on the parent,
  // so the state has to be taken from further up the hierarchy.
  auto* look = child->add_component<ButtonPictures>();
  look->normalSprite = sprite("Normal");
  look->pressedSprite = sprite("Pressed");
  PointerEventData e;
  // A frame is run before the sprite is read, so each check sees the picture that the last pointer
  // event led to.
  auto shown = [&] {
    w.step();
    return renderer->sprite ? renderer->sprite->name() : std::string("none");
  };

  EXPECT_EQ(shown(), "Normal") << "the normal picture from the first frame";
  button->on_pointer_enter(e);
  EXPECT_EQ(shown(), "Normal") << "hovering is not pressing";
  button->on_pointer_down(e);
  EXPECT_EQ(shown(), "Pressed");
  button->on_pointer_exit(e);
  EXPECT_EQ(shown(), "Normal") << "dragged off, it would not click";
  // There is no second press here: the button is still held, so coming back inside is enough to
  // look pressed again.
  button->on_pointer_enter(e);
  EXPECT_EQ(shown(), "Pressed");
  button->on_pointer_up(e);
  EXPECT_EQ(shown(), "Normal");

  PointerEventData secondary;
  // The pointer has been inside since the last enter, so only the button number keeps the picture
  // normal.
  secondary.button = 1;
  button->on_pointer_down(secondary);
  EXPECT_EQ(shown(), "Normal") << "only the primary button presses";
  button->set_interactable(false);
  button->on_pointer_down(e);
  EXPECT_EQ(shown(), "Normal") << "a button that cannot be used does not look pressed";
}
