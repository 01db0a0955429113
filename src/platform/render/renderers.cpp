/*
 * Registers the sprite, mask and line components and holds their small rules: which sprites a mask
 * takes in, how a line's points are edited, and when a renderer asks the world's atlases for a
 * sprite that still awaits one.
 */
#include "platform/render/renderers.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/render/sprite_atlas.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(SpriteRenderer) {
  LANTERN_FIELD(sprite);
  LANTERN_FIELD(color);
  LANTERN_FIELD(sortingOrder);
  LANTERN_FIELD(sortingLayer);
  LANTERN_FIELD(flipX);
  LANTERN_FIELD(flipY);
  LANTERN_ENUM_FIELD(maskInteraction,
               {"None", "VisibleInsideMask", "VisibleOutsideMask"});
  LANTERN_OP(SetSprite);
}

void SpriteRenderer::set_sprite(std::shared_ptr<Sprite> s) {
  sprite = std::move(s);
  // A renderer that is not live asks nothing here; on_enable makes the same request for the sprite
  // it then holds.
  if (sprite && sprite->awaits_atlas() && is_live()) SpriteAtlases::of(world()).need(sprite);
}

void SpriteRenderer::on_enable() {
  if (sprite && sprite->awaits_atlas()) SpriteAtlases::of(world()).need(sprite);
}

LANTERN_REGISTER(SpriteMask) {
  LANTERN_FIELD(sprite);
  LANTERN_FIELD(alphaCutoff);
  LANTERN_FIELD(isCustomRange);
  LANTERN_FIELD(frontSortingOrder);
  LANTERN_FIELD(backSortingOrder);
}

LANTERN_REGISTER(LineRenderer) {
  LANTERN_FIELD(positions);
  LANTERN_FIELD(useWorldSpace);
  LANTERN_FIELD(loop);
  LANTERN_FIELD(startWidth);
  LANTERN_FIELD(endWidth);
  LANTERN_FIELD(startColor);
  LANTERN_FIELD(endColor);
  LANTERN_FIELD(sortingOrder);
}

Vec2 SpriteRenderer::world_size() const {
  if (!sprite) return {};
  const Vec2 s = sprite->size();
  const Vec3 k = game_object() ? game_object()->lossy_scale() : Vec3{1, 1, 1};
  return {s.x * std::fabs(k.x), s.y * std::fabs(k.y)};
}

bool SpriteMask::masks(const SpriteRenderer& r) const {
  if (r.maskInteraction == MaskInteraction::None) return false;
  if (!isCustomRange) return true;
  // The back end of the range is excluded, the front included: back 0 and front 5 take in orders 1
  // to 5.
  return r.sortingOrder > backSortingOrder && r.sortingOrder <= frontSortingOrder;
}

void LineRenderer::set_position_count(int n) {
  if (n < 0) n = 0;
  // New points repeat the last one, so growing A, B to four gives A, B, B, B; shrinking cuts from
  // the end.
  const Vec3 fill = positions.empty() ? Vec3{} : positions.back();
  positions.resize(static_cast<std::size_t>(n), fill);
}

Vec3 LineRenderer::get_position(int i) const {
  if (i < 0 || i >= position_count()) {
    log::warning("Line renderer: no point {0} of {1}", i, position_count());
    return {};
  }
  return positions[static_cast<std::size_t>(i)];
}

void LineRenderer::set_position(int i, Vec3 p) {
  if (i < 0 || i >= position_count()) {
    log::warning("Line renderer: no point {0} of {1}", i, position_count());
    return;
  }
  positions[static_cast<std::size_t>(i)] = p;
}

void LineRenderer::remove_position(int i) {
  // A bad index is ignored without a warning, unlike in get_position and set_position.
  if (i >= 0 && i < position_count()) positions.erase(positions.begin() + i);
}

}  // namespace lantern
