/*
 * Registers the designer fields of graphics, materials, images and labels, and answers whether a
 * screen point hits a graphic. Hit tests, canvas lookup and native sizing all go through one
 * cached RectTransform lookup. Sprite sizes come from a single installed function that all images
 * share.
 */
#include "platform/ui/graphic.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/ui/canvas.h"

namespace lantern {

LANTERN_REGISTER(Graphic) {
  t.field("color", &Graphic::color_);
  t.property("raycastTarget", &Graphic::raycast_target_, &Graphic::set_raycast_target);
}

LANTERN_REGISTER(MaterialFloat) {
  LANTERN_FIELD(name);
  LANTERN_FIELD(value);
}

LANTERN_REGISTER(Material) { LANTERN_FIELD(floats); }

// Names are not checked for duplicates: here and in get_float the first match wins.
void Material::set_float(std::string_view name, float v) {
  for (auto& f : floats)
    if (f.name == name) {
      f.value = v;
      return;
    }
  floats.push_back({std::string(name), v});
}

float Material::get_float(std::string_view name) const {
  for (const auto& f : floats)
    if (f.name == name) return f.value;
  return 0;
}

LANTERN_REGISTER(Image) {
  t.field("sprite", &Image::sprite_);
  t.field("material", &Image::material_);
  t.field("preserveAspect", &Image::preserve_aspect_);
  t.op("SetNativeSize", &Image::set_native_size);
}

LANTERN_REGISTER(Text) {
  t.field("text", &Text::text_);
  t.field("font", &Text::font_);
  t.field("fontSize", &Text::font_size_);
  t.field("centred", &Text::centred_);
  LANTERN_OP(set_text);
}

RectTransform* Graphic::rect_transform() const {
  const std::uint64_t now = game_object()->world().structure_version();
  // A null result is kept too, so an object without a RectTransform is not searched again until
  // the structure changes.
  if (rect_seen_ != now) {
    rect_ = game_object()->get_component<RectTransform>();
    rect_seen_ = now;
  }
  return rect_;
}

Canvas* Graphic::canvas() const {
  RectTransform* rt = rect_transform();
  return rt ? rt->canvas() : nullptr;
}

bool Graphic::raycast(Vec2 screen) const {
  if (!raycast_target_ || !is_active_and_enabled()) return false;
  RectTransform* rt = rect_transform();
  return rt && rt->canvas() && rt->contains_screen_point(screen);
}

namespace {
Image::SpriteSize& sprite_size_source() {
  static Image::SpriteSize f;
  return f;
}
}  // namespace

void Image::set_sprite_size_source(SpriteSize f) { sprite_size_source() = std::move(f); }

void Image::set_native_size() {
  Vec2 size;
  RectTransform* rt = rect_transform();
  // The source is tested before the call because calling an empty std::function throws.
  if (!rt || !sprite_ || !sprite_size_source() || !sprite_size_source()(*sprite_, size)) return;
  // With both anchors on one point their span is zero, so the size delta is the whole size: 64 by
  // 32 for a 64 by 32 sprite.
  rt->set_anchors(rt->anchor_min(), rt->anchor_min());
  rt->set_size_delta(size);
}

}  // namespace lantern
