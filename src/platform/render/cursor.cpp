/*
 * Holds one world's cursor picture and hot spot; each set raises a version for back-ends to
 * compare.
 */
#include "platform/render/cursor.h"

#include "platform/engine/world.h"

namespace lantern {

void Cursor::set(std::shared_ptr<Texture> texture, Vec2 hot_spot) {
  texture_ = std::move(texture);
  hot_spot_ = hot_spot;
  ++version_;
}

Cursor& Cursor::of(World& w) { return w.attachment<Cursor>(); }

}  // namespace lantern
