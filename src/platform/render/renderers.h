#pragma once
// What the scene draws, as data: sprite renderers, sprite masks and line
// renderers. A drawing back-end reads them; the game writes them.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/render/sprite.h"

namespace lantern {

enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

class SpriteRenderer : public Component {
  LANTERN_TYPE(SpriteRenderer, Component)

 public:
  std::shared_ptr<Sprite> sprite;
  Color color;
  int sortingOrder = 0;
  std::string sortingLayer = "Default";
  bool flipX = false;
  bool flipY = false;
  MaskInteraction maskInteraction = MaskInteraction::None;

  void set_sprite(std::shared_ptr<Sprite> s);
  // The designer call, so animation events and timelines can swap pictures.
  void SetSprite(std::shared_ptr<Sprite> s) { set_sprite(std::move(s)); }
  void set_color(Color c) { color = c; }
  // World-space size of the sprite under the object's scale.
  Vec2 world_size() const;

  // A sprite waiting for its atlas asks for it here.
  void on_enable() override;
};

// Shows or hides masked renderers inside its sprite's shape.
class SpriteMask : public Component {
  LANTERN_TYPE(SpriteMask, Component)

 public:
  std::shared_ptr<Sprite> sprite;
  float alphaCutoff = 0.2f;
  // With a custom range only renderers with back < order <= front are masked.
  bool isCustomRange = false;
  int frontSortingOrder = 0;
  int backSortingOrder = 0;

  bool masks(const SpriteRenderer& r) const;
};

class LineRenderer : public Component {
  LANTERN_TYPE(LineRenderer, Component)

 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor;
  Color endColor;
  int sortingOrder = 0;

  int position_count() const { return static_cast<int>(positions.size()); }
  // Grows with copies of the last point (or the origin), shrinks from the end.
  void set_position_count(int n);
  Vec3 get_position(int i) const;
  void set_position(int i, Vec3 p);  // out of range: logged, ignored
  void set_positions(std::vector<Vec3> p) { positions = std::move(p); }
  void add_position(Vec3 p) { positions.push_back(p); }
  void remove_position(int i);
};

}  // namespace lantern
