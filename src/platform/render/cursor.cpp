#include "platform/render/cursor.h"

namespace lantern {

void Cursor::set(std::shared_ptr<Texture> texture, Vec2 hot_spot) {
  texture_ = std::move(texture);
  hot_spot_ = hot_spot;
  ++version_;
}

Cursor& Cursor::main() {
  static Cursor c;
  return c;
}

}  // namespace lantern
