#pragma once
// An orthographic 2D camera looking along +z. It shows a box
// 2 * orthographic size high and aspect times that wide, centred on its
// object's x and y, inside its viewport (fractions of the screen). Rotation of
// the camera object is not taken into account.
#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace lantern {

class World;

class Camera : public Component {
  LANTERN_TYPE(Camera, Component)

 public:
  // The enabled camera on an active object tagged "MainCamera" (the first
  // found), else the first enabled camera; null when there is none.
  static Camera* main(World& w);

  float orthographic_size() const { return orthographic_size_; }
  void set_orthographic_size(float s) { orthographic_size_ = s; }
  // Width / height of the view; follows the screen and viewport unless set.
  float aspect() const;
  void set_aspect(float a) { aspect_override_ = a; }
  void reset_aspect() { aspect_override_ = 0; }
  Vec2 viewport_position() const { return viewport_position_; }
  Vec2 viewport_size() const { return viewport_size_; }
  void set_viewport(Vec2 position, Vec2 size);
  // The viewport in screen pixels: x, y of its lower-left corner, width, height.
  float pixel_width() const;
  float pixel_height() const;

  // Screen points are pixels (origin bottom-left); z is the distance from the
  // camera along its view. Viewport points run 0..1 across the viewport.
  Vec3 world_to_screen_point(Vec3 world) const;
  Vec3 screen_to_world_point(Vec3 screen) const;
  Vec3 world_to_viewport_point(Vec3 world) const;
  Vec3 viewport_to_world_point(Vec3 viewport) const;
  Vec3 screen_to_viewport_point(Vec3 screen) const;
  Vec3 viewport_to_screen_point(Vec3 viewport) const;

  void awake() override;

  // Designer fields.
  float orthographic_size_ = 5;
  Color background_color_{0.19f, 0.3f, 0.47f, 1};
  float depth_ = 0;
  Vec2 viewport_position_{0, 0};
  Vec2 viewport_size_{1, 1};

 private:
  float aspect_override_ = 0;
};

}  // namespace lantern
