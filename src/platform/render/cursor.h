#pragma once
// The mouse cursor of desktop builds: a texture with a hot spot, or the
// system arrow when no texture is set.
#include <memory>

#include "platform/engine/math.h"
#include "platform/render/sprite.h"

namespace lantern {

class World;

class Cursor {
 public:
  // Null texture: the system arrow.
  void set(std::shared_ptr<Texture> texture, Vec2 hot_spot = {});
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  Vec2 hot_spot() const { return hot_spot_; }
  bool visible() const { return visible_; }
  void set_visible(bool v) { visible_ = v; }
  // Counts changes, so a back-end redraws only when needed.
  unsigned version() const { return version_; }

  // The world's cursor (every world has its own).
  static Cursor& of(World& w);

 private:
  std::shared_ptr<Texture> texture_;
  Vec2 hot_spot_;
  bool visible_ = true;
  unsigned version_ = 0;
};

}  // namespace lantern
